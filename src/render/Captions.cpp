// SPDX-License-Identifier: GPL-3.0-or-later
#include "render/Captions.h"

#include <algorithm>

#include <QByteArray>
#include <QStringDecoder>

#include "definitions/Notation.h"

namespace quelmo {

QString BlockNumberText(std::int32_t block) {
    return QString::fromStdString(HexText(std::uint32_t(block), 2));
}

QString ElideName(const QString& name, int maxCharacters) {
    if (name.size() <= maxCharacters)
        return name;
    // One place is kept for the ellipsis: "Waterfall" cut to 5 becomes "Wate" and the ellipsis. A
    // limit of 0 or less still yields the ellipsis for a name that is not empty.
    qsizetype kept = std::max(0, maxCharacters - 1);
    // Cutting after a high surrogate would leave half a character, so that half is dropped too and
    // the result is one unit shorter.
    if (kept > 0 && name[kept - 1].isHighSurrogate())
        --kept;
    return name.left(kept) + QChar(0x2026);
}

QString DecodeName(const std::string& bytes) {
    const QByteArray raw(bytes.data(), qsizetype(bytes.size()));
    // Stateless makes a sequence cut off at the end count as an error instead of being held for a
    // next call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8(raw);
    // The error state is known only once the conversion above has run.
    if (!utf8.hasError())
        return text;
    // Windows-1252: Latin-1 but for the printable characters at 0x80..0x9F.
    static constexpr char16_t k80to9F[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    // Discards the failed UTF-8 attempt and decodes from the start, one character per byte: a lone
    // 0xE9 becomes U+00E9, and 0x80 becomes U+20AC.
    text.clear();
    text.reserve(raw.size());
    for (const char c : bytes) {
        // Plain char may be signed; without the cast, bytes from 0x80 up could be negative and
        // miss the table.
        const auto byte = static_cast<unsigned char>(c);
        text.append(byte >= 0x80 && byte <= 0x9F ? QChar(k80to9F[byte - 0x80]) : QChar(byte));
    }
    return text;
}

} // namespace quelmo
