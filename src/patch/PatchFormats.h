// SPDX-License-Identifier: GPL-3.0-or-later
// The two formats, each in a file of its own: IpsPatch.cpp and BpsPatch.cpp.
// Patch.cpp tells them apart and calls them.
#pragma once

#include <string_view>

#include "patch/Patch.h"

namespace quelmo {

[[nodiscard]] PatchBytes CreateIpsPatch(ByteSpan original, ByteSpan modified);
[[nodiscard]] PatchInfo IpsInfo(ByteSpan patch);
[[nodiscard]] RomImage ApplyIps(ByteSpan patch, ByteSpan rom);

[[nodiscard]] PatchBytes CreateBps(ByteSpan original, ByteSpan modified, std::string_view metadata);
[[nodiscard]] PatchInfo BpsInfo(ByteSpan patch);
[[nodiscard]] RomImage ApplyBps(ByteSpan patch, ByteSpan rom);

} // namespace quelmo
