#include "definitions/IniFile.h"

#include <QFile>

#include "definitions/AtomicFile.h"
#include "definitions/Error.h"
#include "definitions/Notation.h"

namespace quelmo {

namespace {

// Splits at CR LF, LF or CR. A text that ends with a line end has no extra
// empty line after it (it would be dropped as a comment anyway).
template <typename OnLine> void ForEachLine(std::string_view text, OnLine onLine) {
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            onLine(text.substr(start));
            return;
        }
        onLine(text.substr(start, end - start));
        start = end + 1;
        if (text[end] == '\r' && start < text.size() && text[start] == '\n')
            ++start;
    }
}

} // namespace

MemIniFile MemIniFile::FromBytes(std::string_view bytes) {
    if (const std::size_t nul = bytes.find('\0'); nul != std::string_view::npos)
        bytes = bytes.substr(0, nul);

    MemIniFile ini;
    ForEachLine(bytes, [&ini](std::string_view raw) {
        const std::string_view line = TrimControl(raw);
        if (line.empty() || line.front() == ';')
            return;
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            ini.sections_.push_back(
                Section{std::string(TrimControl(line.substr(1, line.size() - 2))), {}});
            return;
        }
        if (ini.sections_.empty())
            return;
        Line kept;
        if (const std::size_t eq = line.find('='); eq != std::string_view::npos) {
            kept.key = TrimControl(line.substr(0, eq));
            kept.value = TrimControl(line.substr(eq + 1));
            kept.hasEquals = true;
        } else {
            kept.value = line;
        }
        ini.sections_.back().lines.push_back(std::move(kept));
    });
    return ini;
}

MemIniFile MemIniFile::FromFile(const QString& fileName) {
    QFile file(fileName);
    if (!file.exists())
        return MemIniFile();
    if (!file.open(QIODevice::ReadOnly))
        RaiseCannotOpenFile(fileName.toStdString());
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        RaiseCannotOpenFile(fileName.toStdString());
    return FromBytes(std::string_view(bytes.constData(), std::size_t(bytes.size())));
}

// The later of two sections with the same name is the one that counts.
const MemIniFile::Section* MemIniFile::FindSection(std::string_view name) const {
    for (auto it = sections_.rbegin(); it != sections_.rend(); ++it) {
        if (SameTextIgnoringCase(it->name, name))
            return &*it;
    }
    return nullptr;
}

MemIniFile::Section* MemIniFile::FindSection(std::string_view name) {
    return const_cast<Section*>(std::as_const(*this).FindSection(name));
}

std::optional<std::string> MemIniFile::Value(std::string_view section, std::string_view key) const {
    const Section* found = FindSection(section);
    if (!found)
        return std::nullopt;
    for (auto it = found->lines.rbegin(); it != found->lines.rend(); ++it) {
        if (it->hasEquals && SameTextIgnoringCase(it->key, key))
            return it->value;
    }
    return std::nullopt;
}

std::string MemIniFile::ReadString(std::string_view section, std::string_view key,
                                   std::string_view defaultText) const {
    if (auto value = Value(section, key))
        return std::move(*value);
    return std::string(defaultText);
}

std::int32_t MemIniFile::ReadInteger(std::string_view section, std::string_view key,
                                     std::int32_t defaultValue) const {
    const auto value = Value(section, key);
    if (!value)
        return defaultValue;
    return ParseIntegerValue(*value).value_or(defaultValue);
}

bool MemIniFile::ReadBool(std::string_view section, std::string_view key, bool defaultValue) const {
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

std::vector<std::string> MemIniFile::Keys(std::string_view section) const {
    std::vector<std::string> keys;
    if (const Section* found = FindSection(section)) {
        for (const Line& line : found->lines) {
            if (line.hasEquals)
                keys.push_back(line.key);
        }
    }
    return keys;
}

std::vector<std::pair<std::string, std::string>>
MemIniFile::Entries(std::string_view section) const {
    std::vector<std::pair<std::string, std::string>> entries;
    if (const Section* found = FindSection(section)) {
        for (const Line& line : found->lines) {
            if (line.hasEquals)
                entries.emplace_back(line.key, line.value);
        }
    }
    return entries;
}

std::vector<std::string> MemIniFile::SectionNames() const {
    std::vector<std::string> names;
    names.reserve(sections_.size());
    for (const Section& section : sections_)
        names.push_back(section.name);
    return names;
}

void MemIniFile::WriteString(std::string_view section, std::string_view key,
                             std::string_view value) {
    Section* target = FindSection(section);
    if (!target) {
        sections_.push_back(Section{std::string(section), {}});
        target = &sections_.back();
    }
    // Replace the entry that a read would see: the last one of that key.
    for (auto it = target->lines.rbegin(); it != target->lines.rend(); ++it) {
        if (it->hasEquals && SameTextIgnoringCase(it->key, key)) {
            it->key = key;
            it->value = value;
            return;
        }
    }
    target->lines.push_back(Line{std::string(key), std::string(value), true});
}

std::string MemIniFile::ToBytes() const {
    std::string out;
    for (const Section& section : sections_) {
        out += '[';
        out += section.name;
        out += "]\r\n";
        for (const Line& line : section.lines) {
            if (line.hasEquals) {
                out += line.key;
                out += '=';
            }
            out += line.value;
            out += "\r\n";
        }
        out += "\r\n";
    }
    return out;
}

void MemIniFile::UpdateFile(const QString& fileName) const {
    const std::string bytes = ToBytes();
    ReplaceFileAtomically(fileName, bytes.data(), bytes.size());
}

} // namespace quelmo
