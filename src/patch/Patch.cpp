// SPDX-License-Identifier: GPL-3.0-or-later
#include "patch/Patch.h"

#include <cstring>

#include "definitions/Error.h"
#include "definitions/RegularFile.h"
#include "patch/PatchFormats.h"

namespace quelmo {

namespace {

// The length test has to come first: memcmp would otherwise read past the end of a patch shorter
// than the magic. An empty patch simply does not match.
bool StartsWith(ByteSpan bytes, std::string_view magic) {
    return bytes.size() >= magic.size() &&
           std::memcmp(bytes.data(), magic.data(), magic.size()) == 0;
}

// The content alone decides here; a file name's suffix plays no part. ApplyPatch and ReadPatchInfo
// must call this before a format's reader: ReadIps starts at byte 5 and subtracts that from the
// unsigned patch size, which would wrap around for a patch shorter than its magic.
PatchFormat FormatOf(ByteSpan patch) {
    if (StartsWith(patch, "PATCH"))
        return PatchFormat::Ips;
    if (StartsWith(patch, "BPS1"))
        return PatchFormat::Bps;
    throw QuelmoError("This is neither an IPS patch (which starts with PATCH) nor a BPS patch "
                      "(which starts with BPS1).");
}

} // namespace

std::optional<PatchFormat> PatchFormatOfName(const QString& fileName) {
    if (fileName.endsWith(QLatin1String(".ips"), Qt::CaseInsensitive))
        return PatchFormat::Ips;
    if (fileName.endsWith(QLatin1String(".bps"), Qt::CaseInsensitive))
        return PatchFormat::Bps;
    return std::nullopt;
}

const char* PatchFormatName(PatchFormat format) {
    // Everything that is not Ips counts as BPS, here and in the dispatching functions below, so
    // another enum value would silently be handled as BPS until each of them is extended.
    return format == PatchFormat::Ips ? "IPS" : "BPS";
}

PatchBytes CreatePatch(PatchFormat format, ByteSpan original, ByteSpan modified) {
    return format == PatchFormat::Ips ? CreateIpsPatch(original, modified)
                                      : CreateBps(original, modified, {});
}

PatchBytes CreateBpsPatch(ByteSpan original, ByteSpan modified, std::string_view metadata) {
    return CreateBps(original, modified, metadata);
}

RomImage ApplyPatch(ByteSpan patch, ByteSpan rom) {
    return FormatOf(patch) == PatchFormat::Ips ? ApplyIps(patch, rom) : ApplyBps(patch, rom);
}

PatchInfo ReadPatchInfo(ByteSpan patch) {
    return FormatOf(patch) == PatchFormat::Ips ? IpsInfo(patch) : BpsInfo(patch);
}

PatchBytes ReadPatchFile(const QString& fileName) {
    auto bytes = ReadRegularFile<std::vector<std::uint8_t>>(fileName, kMaxPatchBytes, "patches");
    if (!bytes)
        RaiseCannotOpenFile(fileName.toStdString());
    // `*bytes` is an lvalue inside the optional, so without the move the whole patch would be
    // copied.
    return std::move(*bytes);
}

} // namespace quelmo
