// SPDX-License-Identifier: GPL-3.0-or-later
#include "definitions/DefinitionKeys.h"

#include <algorithm>
#include <array>
#include <vector>

#include "definitions/Notation.h"

namespace quelmo {

// Answers questions about the rows of the key table: which key a name in a file stands for, and
// how its notation, default and choices are put into words. ReadIn decides whether a key counts in
// a given place, and the lookup index is built from its answers, so a name is only compared with
// keys read there. A Table key, for instance, is found in OneTable and in Level but not in
// General. Apart from that index, which is built once and then only read, the functions keep no
// state.
bool ReadIn(KeySections sections, KeyPlace place) {
    switch (place) {
    case KeyPlace::General:
        return sections == KeySections::General || sections == KeySections::GeneralAndLevel ||
               sections == KeySections::GeneralOverridable;
    case KeyPlace::OneTable:
        return sections == KeySections::Table || sections == KeySections::OneTable;
    case KeyPlace::Level:
        return sections == KeySections::Table || sections == KeySections::Level ||
               sections == KeySections::GeneralAndLevel ||
               sections == KeySections::GeneralOverridable;
    }
    return false;
}

namespace {

// The keys read in one place, by the lower-case first letter of their name,
// each list in the key table's order. Files can hold millions of entries,
// and a name then meets only the few keys that start as it does.
struct KeysByInitial {
    std::array<std::vector<const DefinitionKey*>, 256> plain;
    std::array<std::vector<const DefinitionKey*>, 256> numbered;
};

const KeysByInitial& KeysReadIn(KeyPlace place) {
    // Built on the first call and kept for later ones. The places serve as indexes, so the array
    // needs one element for each KeyPlace value.
    static const std::array<KeysByInitial, 3> byPlace = [] {
        std::array<KeysByInitial, 3> all;
        for (KeyPlace p : {KeyPlace::General, KeyPlace::OneTable, KeyPlace::Level}) {
            KeysByInitial& keys = all[std::size_t(p)];
            for (const DefinitionKey* key : kDefinitionKeys) {
                if (!ReadIn(key->sections, p))
                    continue;
                // The cast keeps the index within 0-255; a byte above 127 could otherwise be
                // negative where char is signed.
                const auto initial = static_cast<unsigned char>(LowerAscii(key->name.front()));
                (key->Numbered() ? keys.numbered : keys.plain)[initial].push_back(key);
            }
        }
        return all;
    }();
    return byPlace[std::size_t(place)];
}

} // namespace

std::optional<FoundKey> FindDefinitionKey(std::string_view name, KeyPlace place) {
    // front() below needs at least one character.
    if (name.empty())
        return std::nullopt;
    const KeysByInitial& keys = KeysReadIn(place);
    const auto initial = static_cast<unsigned char>(LowerAscii(name.front()));
    // A plain key wins over a numbered one whose name it could also be.
    for (const DefinitionKey* key : keys.plain[initial]) {
        if (SameTextIgnoringCase(key->name, name))
            return FoundKey{key, 0};
    }
    // PatternTableLocation has both a plain and a numbered row: the bare name was matched above,
    // while PatternTableLocation3 gets here and yields number 3. The number is not compared with
    // firstNumber or the count key here.
    for (const DefinitionKey* key : keys.numbered[initial]) {
        if (const auto n = NumberAfter(key->name, name))
            return FoundKey{key, *n};
    }
    return std::nullopt;
}

std::string NumberedKeyName(const DefinitionKey& key, std::int64_t n) {
    return std::string(key.name) + std::to_string(n);
}

std::string NotationText(const DefinitionKey& key) {
    std::string text;
    switch (key.notation) {
    case KeyNotation::Text:
        text = "text";
        break;
    case KeyNotation::Hex:
        text = "hex";
        break;
    case KeyNotation::Integer:
        text = "integer";
        break;
    case KeyNotation::Switch:
        text = "switch";
        break;
    case KeyNotation::Choice:
        text = "text, any case";
        break;
    }
    return key.eightBits ? text + ", 8 bits" : text;
}

std::string DefaultText(const DefinitionKey& key) {
    // Switches come first because their default is written as a number: "0" gives "off". A default
    // that does not parse counts as 0.
    if (key.notation == KeyNotation::Switch)
        return ParseIntegerValue(key.defaultText).value_or(0) != 0 ? "on" : "off";
    if (key.defaultText.empty())
        return key.notation == KeyNotation::Text ? "empty" : "none";
    return std::string(key.defaultText);
}

std::string ChoiceList(const DefinitionKey& key) {
    std::string list;
    std::size_t count = 0;
    // Unused slots at the end of `choices` are empty, so the first empty one ends the list. The
    // count is needed beforehand to know which choice is last and takes " or ".
    while (count < key.choices.size() && !key.choices[count].empty())
        ++count;
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0)
            list += i + 1 == count ? " or " : ", ";
        list += key.choices[i];
    }
    return list;
}

std::string ChoiceError(const DefinitionKey& key, std::string_view value) {
    return std::string(key.name) + " must be " + ChoiceList(key) + ", not '" + std::string(value) +
           "'.";
}

// The index follows the order of `choices`: for CellOrder, "columns" gives 1, which is also the
// value of CellOrderKind::Columns. Stopping at the first empty slot keeps an empty value from
// matching an unused one.
std::optional<int> ChoiceIndex(const DefinitionKey& key, std::string_view value) {
    for (std::size_t i = 0; i < key.choices.size() && !key.choices[i].empty(); ++i) {
        if (SameTextIgnoringCase(key.choices[i], value))
            return int(i);
    }
    return std::nullopt;
}

} // namespace quelmo
