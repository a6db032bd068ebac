// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/Cli.h"

#include <algorithm>
#include <string>
#include <vector>

#include <QCommandLineParser>

#include "cli/CliCommands.h"
#include "cli/CliSupport.h"
#include "definitions/Error.h"

namespace quelmo {

namespace {

// Parses the command line in two passes and runs the command it names. The pass in Run knows just
// the help and version options and stops at the first word, so that the options after it reach
// RunCommand, which knows the command's own. In between, one word, or two for a group, is looked
// up in CliCommands(). Failures travel as exceptions to RunCli, which prints them to `err` and
// returns kExitFailure.
QCommandLineOption HelpOption() {
    return QCommandLineOption(QStringList{QStringLiteral("h"), QStringLiteral("help")});
}

QCommandLineOption VersionOption() {
    return QCommandLineOption(QStringList{QStringLiteral("v"), QStringLiteral("version")});
}

std::string VersionLine() {
    return std::string(kProgram) + " " + QUELMO_VERSION + "\n";
}

int RunCommand(const CliCommand& command, const QStringList& arguments, std::ostream& out) {
    QCommandLineParser parser;
    // "-json" is then read as "--json", not as the short options -j, -s, -o and -n run together.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addOption(HelpOption());
    parser.addOption(VersionOption());
    for (const QCommandLineOption& option : command.options)
        parser.addOption(option);
    if (!parser.parse(arguments))
        Usage(parser.errorText().toStdString());
    // Asked before the files are counted, so that a command's --help works with no file names.
    if (parser.isSet(HelpOption())) {
        out << command.help();
        return kExitOk;
    }
    if (parser.isSet(VersionOption())) {
        out << VersionLine();
        return kExitOk;
    }
    const QStringList files = parser.positionalArguments();
    // A null `extraPositional` allows no further file, an empty one always allows it, and any
    // other text names the option that must be given for it. With `positionals` 2 and the text
    // "x", three files pass only beside --x.
    const bool extra =
        command.extraPositional &&
        (!*command.extraPositional || parser.isSet(QString::fromLatin1(command.extraPositional)));
    if (files.size() != command.positionals && !(extra && files.size() == command.positionals + 1))
        Usage(std::string("expected ") + command.positionalNames + ", got " +
              std::to_string(files.size()) + " file name" + (files.size() == 1 ? "" : "s") + ".");
    for (const QCommandLineOption& option : command.options) {
        // For a repeated option value() would return the last value and drop the first without a
        // word. Flags have no values, so repeating one passes.
        if (parser.values(option).size() > 1)
            Usage("--" + option.names().constLast().toStdString() + " is given twice.");
    }
    return command.run(parser, files, out);
}

// The command of that name, or null. A command of a group ("patch create")
// is found by its whole name; `group` says whether such names are sought.
const CliCommand* CommandNamed(const std::string& name, bool group) {
    for (const CliCommand& command : CliCommands()) {
        // A quoted "patch create" typed as one argument comes here with `group` false and is not
        // found, because its name holds a space.
        if (command.name == name && (name.find(' ') != std::string::npos) == group)
            return &command;
    }
    return nullptr;
}

// The first words of the commands, each once, or the second words of those
// of `group`, in the table's order: "create, apply" + last + "info".
std::string CommandWords(const std::string& group, const char* last) {
    std::vector<std::string> words;
    for (const CliCommand& command : CliCommands()) {
        const auto space = command.name.find(' ');
        std::string word;
        if (group.empty())
            word = command.name.substr(0, space);
        else if (space != std::string::npos && command.name.substr(0, space) == group)
            word = command.name.substr(space + 1);
        if (!word.empty() && std::find(words.begin(), words.end(), word) == words.end())
            words.push_back(word);
    }
    std::string text;
    // The test for the first word comes before the one for the last, so a single word gets no
    // separator. Three words with " and " give "a, b and c".
    for (std::size_t i = 0; i < words.size(); ++i)
        text += (i == 0 ? "" : i + 1 == words.size() ? last : ", ") + words[i];
    return text;
}

// The first command of `group`, or null when no command is of that group.
const CliCommand* FirstOfGroup(const std::string& group) {
    for (const CliCommand& command : CliCommands()) {
        // The added space keeps "pat" from matching "patch create"; rfind from position 0 looks at
        // the start of the name only.
        if (command.name.rfind(group + " ", 0) == 0)
            return &command;
    }
    return nullptr;
}

int Run(const QStringList& arguments, std::ostream& out) {
    QCommandLineParser parser;
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
    parser.addOption(HelpOption());
    parser.addOption(VersionOption());
    if (!parser.parse(arguments))
        Usage(parser.errorText().toStdString());
    if (parser.isSet(HelpOption())) {
        out << ToolHelp();
        return kExitOk;
    }
    if (parser.isSet(VersionOption())) {
        out << VersionLine();
        return kExitOk;
    }
    QStringList rest = parser.positionalArguments();
    if (rest.isEmpty())
        Usage("no command given.");
    std::string name = rest.takeFirst().toStdString();
    const CliCommand* command = nullptr;
    if (const CliCommand* first = FirstOfGroup(name)) {
        const QString sub = rest.value(0);
        if (sub == QLatin1String("-h") || sub == QLatin1String("--help")) {
            out << first->help();
            return kExitOk;
        }
        command = rest.isEmpty() ? nullptr : CommandNamed(name + " " + sub.toStdString(), true);
        // Thrown here and not through Usage, so that the error carries the group's name and
        // RunCli's hint points to the group's help.
        if (!command)
            throw UsageError{rest.isEmpty()
                                 ? "expected " + CommandWords(name, " or ") + "."
                                 : "'" + sub.toStdString() + "' is not a " + name +
                                       " command; they are " + CommandWords(name, " and ") + ".",
                             name};
        name += " " + rest.takeFirst().toStdString();
    } else {
        command = CommandNamed(name, false);
    }
    if (!command)
        Usage("'" + name + "' is not a command; the commands are " + CommandWords({}, " and ") +
              ".");
    // parse() skips the first entry as the program's name; without this one it would skip the
    // first file or option.
    rest.prepend(arguments.value(0) + QLatin1Char(' ') + QString::fromStdString(name));
    try {
        return RunCommand(*command, rest, out);
    } catch (UsageError& e) {
        // RunCommand's errors do not know the typed name. The catch is by reference, so the bare
        // throw passes on the changed object.
        e.command = name;
        throw;
    }
}

} // namespace

int RunCli(const QStringList& arguments, std::ostream& out, std::ostream& err) {
    SetNotes(&err);
    // Clears the notes stream on each way out, exceptions included, so that it does not outlive
    // the caller's `err`.
    struct NotesEnd {
        ~NotesEnd() { SetNotes(nullptr); }
    } notesEnd;
    try {
        return Run(arguments, out);
    } catch (const UsageError& e) {
        const std::string who = e.command.empty() ? kProgram : kProgram + (" " + e.command);
        err << who << ": " << e.text << "\n"
            << "Try '" << who << " --help'.\n";
    } catch (const QuelmoError& e) {
        err << ShownErrorText(e.what()) << "\n";
    } catch (const std::bad_alloc&) {
        err << ShownErrorText("Out of memory") << "\n";
    }
    return kExitFailure;
}

} // namespace quelmo
