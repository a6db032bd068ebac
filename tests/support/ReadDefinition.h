// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "definitions/Definition.h"
#include "support/TempDir.h"

namespace quelmo::testing {

// The record a definition file of this text loads as. A test of what reads
// the record, rather than of the reader, starts here.
inline TSADataFileStr ReadDefinition(const std::string& ini) {
    TempDir dir;
    TSADataFileStr def;
    LoadDefinitionFile(dir.Write("d.ini", ini), def);
    return def;
}

} // namespace quelmo::testing
