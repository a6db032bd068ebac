// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/DefinitionLookup.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <string>
#include <string_view>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "definitions/Definition.h"
#include "definitions/DefinitionKeys.h"
#include "definitions/IniFile.h"
#include "definitions/Notation.h"

namespace quelmo {

namespace {

// Finds the definition file that belongs to a ROM by trying three places and stopping at the first
// hit. FindDefinitionFor settles the first two with a plain file test, and only then opens the
// folder's .ini files one by one through ReadRomCrc32. That reader turns its failures, lack of
// memory apart, into an empty result, so a bad file costs its own turn and not the search.
bool IsFile(const QString& path) {
    return !path.isEmpty() && QFileInfo(path).isFile();
}

} // namespace

namespace {

// Follows the lines of a definition as they are read, as MemIniFile would
// parse them, until the first [General] section ends.
class RomCrcScan {
  public:
    // False once the rest of the file cannot change the answer.
    bool Line(std::string_view line) {
        if (line.find('\0') != std::string_view::npos) {
            refused_ = true; // not a text definition file
            return false;
        }
        line = TrimControl(line);
        if (line.empty() || line.front() == ';')
            return true;
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            if (inGeneral_)
                return false;
            inGeneral_ =
                SameTextIgnoringCase(TrimControl(line.substr(1, line.size() - 2)), kGeneralSection);
            return true;
        }
        const std::size_t equals = line.find('=');
        if (inGeneral_ && equals != std::string_view::npos &&
            SameTextIgnoringCase(TrimControl(line.substr(0, equals)), key::RomCRC32.name))
            value_ = std::string(TrimControl(line.substr(equals + 1)));
        return true;
    }
    std::optional<std::uint32_t> Crc() const {
        if (refused_ || !value_)
            return std::nullopt;
        return std::uint32_t(StrToInt("$" + *value_));
    }

  private:
    bool inGeneral_ = false;
    bool refused_ = false;
    std::optional<std::string> value_; // the last one counts
};

struct FileCloser {
    int fd;
    ~FileCloser() { close(fd); }
};

} // namespace

std::optional<std::uint32_t> ReadRomCrc32(const QString& definitionPath) {
    try {
        // Not blocking on a FIFO: only a regular file is read.
        const int fd =
            open(QFile::encodeName(definitionPath).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            return std::nullopt;
        const FileCloser closer{fd};
        struct stat info {};
        if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) ||
            std::uint64_t(info.st_size) > kMaxDefinitionBytes)
            return std::nullopt;
        RomCrcScan scan;
        std::string text; // the line being read, and what follows it
        std::uint64_t total = 0;
        bool first = true;
        std::array<char, 64 * 1024> buffer{};
        for (;;) {
            const ssize_t got = read(fd, buffer.data(), buffer.size());
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                return std::nullopt;
            total += std::uint64_t(got);
            if (total > kMaxDefinitionBytes)
                return std::nullopt; // grew past what a definition may be
            const std::size_t searched = first ? 0 : text.size(); // no line end before this
            text.append(buffer.data(), std::size_t(got));
            if (first && (text.size() >= 4 || got == 0)) {
                using namespace std::string_view_literals;
                const std::string_view start = text;
                if (start.starts_with("\xFF\xFE"sv) || start.starts_with("\xFE\xFF"sv) ||
                    start.starts_with("\0\0\xFE\xFF"sv))
                    return std::nullopt; // UTF-16 or UTF-32
                if (start.starts_with("\xEF\xBB\xBF"sv))
                    text.erase(0, 3);
                first = false;
            }
            if (first)
                continue;
            // A line ends at CR, LF or both; the empty line between CR and LF
            // is passed over as every empty line is.
            std::size_t from = 0;
            for (std::size_t end;
                 (end = text.find_first_of("\r\n", std::max(from, searched))) != std::string::npos;
                 from = end + 1)
                if (!scan.Line(std::string_view(text).substr(from, end - from)))
                    return scan.Crc();
            text.erase(0, from);
            if (got == 0) {
                scan.Line(text);
                return scan.Crc();
            }
        }
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception&) {
        return std::nullopt; // a file that cannot be read is no match
    }
}

std::optional<FoundDefinition> FindDefinitionFor(const QString& romPath, std::uint32_t romCrc,
                                                 const QString& remembered) {
    const QFileInfo rom(romPath);
    const QDir folder = rom.absoluteDir();
    // Only the last suffix is dropped: "game.v1.nes" looks for "game.v1.ini".
    const QString beside = folder.absoluteFilePath(rom.completeBaseName() + QStringLiteral(".ini"));
    if (IsFile(beside))
        return FoundDefinition{beside, DefinitionSource::Beside};
    if (IsFile(remembered))
        return FoundDefinition{QFileInfo(remembered).absoluteFilePath(),
                               DefinitionSource::Remembered};
    const QStringList candidates =
        folder.entryList({QStringLiteral("*.ini")}, QDir::Files | QDir::Readable, QDir::Name);
    for (const QString& name : candidates) {
        const QString path = folder.absoluteFilePath(name);
        // An empty optional equals no number, so a file without a usable key does not match even a
        // CRC of 0.
        if (ReadRomCrc32(path) == romCrc)
            return FoundDefinition{path, DefinitionSource::Matching};
    }
    return std::nullopt;
}

QString DefinitionSourceText(DefinitionSource source) {
    switch (source) {
    case DefinitionSource::Beside:
        return QStringLiteral("found beside the ROM");
    case DefinitionSource::Remembered:
        return QStringLiteral("used before with this ROM");
    case DefinitionSource::Matching:
        return QStringLiteral("its RomCRC32 matches");
    }
    return QString();
}

} // namespace quelmo
