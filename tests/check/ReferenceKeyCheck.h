// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "check/CheckSupport.h"

namespace quelmo::reference {

// The earlier, quadratic check of sections and keys; see ReferenceKeyCheck.cpp.
void CheckKeysAndSections(const MemIniFile& ini, const TSADataFileStr& def, FindingList& out);

} // namespace quelmo::reference
