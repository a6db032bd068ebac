// SPDX-License-Identifier: GPL-3.0-or-later
// quelmo-cli's commands: the one table that the dispatch, the help and a
// test holding quelmo-cli(1) to it take them from.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QStringList>

namespace quelmo {

using CommandHandler = int (*)(const QCommandLineParser& parser, const QStringList& files,
                               std::ostream& out);

// One line of the tool's help: a form of the command and what it does. The
// text goes on in lines of its own after a '\n'.
struct CommandUsage {
    std::string synopsis; // after "quelmo-cli ": "check DEF ROM [--json]"
    std::string help;
};

struct CliCommand {
    std::string name; // "check"; a command of a group, "patch create"
    std::vector<CommandUsage> usage;
    std::string (*help)();       // the command's own --help
    int positionals;             // one more is taken when `extraPositional` says so
    const char* extraPositional; // the option that takes one, or null; "" when the command
                                 // takes one or not and checks which itself
    const char* positionalNames;
    std::vector<QCommandLineOption> options;
    CommandHandler run;
};

// Every command, in the order the help lists them.
const std::vector<CliCommand>& CliCommands();

// The tool's own --help, its list of commands made from the table.
std::string ToolHelp();

// The commands' own, each beside its work.
std::string CheckHelp();
std::string RenderHelp();
std::string ExportHelp();
std::string ApplyHelp();
std::string UsageHelp();
std::string FindHelp();
std::string PatchHelp();

int Check(const QCommandLineParser& parser, const QStringList& files, std::ostream& out);
int Render(const QCommandLineParser& parser, const QStringList& files, std::ostream& out);
int Export(const QCommandLineParser& parser, const QStringList& files, std::ostream& out);
int Apply(const QCommandLineParser& parser, const QStringList& files, std::ostream& out);
int PrintUsage(const QCommandLineParser& parser, const QStringList& files, std::ostream& out);
int FindBytes(const QCommandLineParser& parser, const QStringList& files, std::ostream& out);
int CreatePatchFile(const QCommandLineParser& parser, const QStringList& files, std::ostream& out);
int ApplyPatchFile(const QCommandLineParser& parser, const QStringList& files, std::ostream& out);
int PrintPatchInfo(const QCommandLineParser& parser, const QStringList& files, std::ostream& out);

} // namespace quelmo
