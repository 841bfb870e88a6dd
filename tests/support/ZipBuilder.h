// A zip written header by header, so a test can make it lie: names with "..", absolute paths,
// backslashes or control characters, Unix links, declared sizes that differ from the data,
// bombs. Deflate comes from zlib; everything else is written here byte by byte.
//
//     vxtest::ZipBuilder zip;
//     zip.file("Bank A/Lead.prst", "patch bytes");       // deflated
//     zip.folder("Bank A/");
//     zip.file("x", data).stored().declareSize(10);      // stored, claims 10 bytes
//     zip.link("evil", "/etc/passwd");
//     QByteArray bytes = zip.bytes();
#pragma once

#include <QByteArray>
#include <QList>

#include <zlib.h>

#include <cstdint>
#include <optional>

namespace vxtest {

// Collects entries as plain values and lays them out only in bytes(), so an entry can be altered
// after it was added and the same builder can be turned into bytes repeatedly.
class ZipBuilder {
public:
    struct Entry {
        QByteArray name;
        QByteArray data;
        uint16_t method = 8; // 0 stored, 8 deflated
        uint16_t flags = 0x0800; // UTF-8 names
        // The high byte names the host system. It tells a reader that the upper 16 bits of
        // externalAttributes are a Unix mode, which links depend on.
        uint16_t madeBy = (3 << 8) | 20; // Unix
        // A regular file with mode 0644: octal 0100644 is 0x81A4, so the field becomes 0x81A40000.
        uint32_t externalAttributes = 0100644u << 16;
        std::optional<uint32_t> declaredSize;       // the uncompressed size written in both headers
        std::optional<uint32_t> declaredCompressed; // the compressed size written in both headers
        // Left unset, the checksum is computed from `data`; a value set here is written to both
        // headers as it is.
        std::optional<uint32_t> crc;

        Entry& stored() { method = 0; return *this; }
        Entry& declareSize(uint32_t size) { declaredSize = size; return *this; }
        Entry& declareCompressed(uint32_t size) { declaredCompressed = size; return *this; }
    };

    // Names are neither checked nor made unique, so a repeated name gives two entries. Use the
    // returned reference before adding the next entry, because the list may move its entries as it
    // grows.
    Entry& file(const QByteArray& name, const QByteArray& data)
    {
        Entry e;
        e.name = name;
        e.data = data;
        _entries.append(e);
        return _entries.last();
    }
    // The name is taken as given, so the caller supplies the trailing slash. The attributes mark a
    // directory twice: Unix mode 040755 in the upper half and the DOS directory bit 0x10 in the
    // lower.
    Entry& folder(const QByteArray& name)
    {
        Entry& e = file(name, QByteArray());
        e.method = 0;
        e.externalAttributes = (040755u << 16) | 0x10;
        return e;
    }
    // A link's data is its target path, stored uncompressed; mode 0120777 is what marks it as a
    // symbolic link.
    Entry& link(const QByteArray& name, const QByteArray& target)
    {
        Entry& e = file(name, target);
        e.method = 0;
        e.externalAttributes = 0120777u << 16;
        return e;
    }

    static QByteArray deflateRaw(const QByteArray& data)
    {
        z_stream z{};
        // Negative window bits give a raw deflate stream without zlib's header and trailer, as zip
        // entries require.
        deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
        // With room for the worst case that deflateBound() reports, a single Z_FINISH call can
        // take the whole input. Empty input still yields a few bytes, so a deflated empty file has
        // size 0 but a compressed size above 0.
        QByteArray out(static_cast<int>(deflateBound(&z, static_cast<uLong>(data.size()))) + 64, '\0');
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
        z.avail_in = static_cast<uInt>(data.size());
        z.next_out = reinterpret_cast<Bytef*>(out.data());
        z.avail_out = static_cast<uInt>(out.size());
        deflate(&z, Z_FINISH);
        out.resize(static_cast<int>(z.total_out));
        deflateEnd(&z);
        return out;
    }

    QByteArray bytes() const
    {
        QByteArray out;
        QByteArray central;
        for (const Entry& e : _entries) {
            // Only method 8 is compressed; with another value in `method` the data goes in
            // unchanged.
            const QByteArray packed = e.method == 8 ? deflateRaw(e.data) : e.data;
            const uint32_t crc = e.crc.value_or(static_cast<uint32_t>(
                ::crc32(0, reinterpret_cast<const Bytef*>(e.data.constData()), static_cast<uInt>(e.data.size()))));
            // A declared size changes the headers, not the data: 100 stored bytes with
            // declareSize(10) are written as size 10, compressed size 100, followed by all 100
            // bytes.
            const uint32_t size = e.declaredSize.value_or(static_cast<uint32_t>(e.data.size()));
            const uint32_t compressed = e.declaredCompressed.value_or(static_cast<uint32_t>(packed.size()));
            // Taken before the local header is written, because the central record must point at
            // that header. A stored entry "x" with 5 bytes takes 30 + 1 + 5 bytes, so the entry
            // after it starts 36 further on.
            const auto offset = static_cast<uint32_t>(out.size());

            put32(out, 0x04034b50);
            put16(out, 20);
            put16(out, e.flags);
            put16(out, e.method);
            put16(out, 0); // time
            put16(out, 0x21); // date: 1980-01-01
            put32(out, crc);
            put32(out, compressed);
            put32(out, size);
            put16(out, static_cast<uint16_t>(e.name.size()));
            put16(out, 0);
            out += e.name;
            out += packed;

            // The central record repeats the values of the local header, so a false size or
            // checksum reads the same in both places.
            put32(central, 0x02014b50);
            put16(central, e.madeBy);
            put16(central, 20);
            put16(central, e.flags);
            put16(central, e.method);
            put16(central, 0);
            put16(central, 0x21);
            put32(central, crc);
            put32(central, compressed);
            put32(central, size);
            put16(central, static_cast<uint16_t>(e.name.size()));
            put16(central, 0); // extra
            put16(central, 0); // comment
            put16(central, 0); // disk
            put16(central, 0); // internal attributes
            put32(central, e.externalAttributes);
            put32(central, offset);
            central += e.name;
        }
        const auto centralOffset = static_cast<uint32_t>(out.size());
        out += central;
        put32(out, 0x06054b50);
        put16(out, 0);
        put16(out, 0);
        // The entry count appears twice, for this disk and for the whole archive; they agree
        // because there is one disk.
        put16(out, static_cast<uint16_t>(_entries.size()));
        put16(out, static_cast<uint16_t>(_entries.size()));
        put32(out, static_cast<uint32_t>(central.size()));
        put32(out, centralOffset);
        put16(out, 0);
        return out;
    }

private:
    static void put16(QByteArray& out, uint16_t v)
    {
        out.append(static_cast<char>(v & 0xFF));
        out.append(static_cast<char>(v >> 8));
    }
    // Low half first, and put16() writes the low byte first, so 0x04034b50 comes out as 50 4B 03
    // 04, the "PK" signature.
    static void put32(QByteArray& out, uint32_t v)
    {
        put16(out, static_cast<uint16_t>(v & 0xFFFF));
        put16(out, static_cast<uint16_t>(v >> 16));
    }

    QList<Entry> _entries;
};

} // namespace vxtest
