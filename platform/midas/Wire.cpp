/*
 * Turns protocol messages and variants into bytes and back. A frame is a four-byte big-endian body
 * length followed by one MessagePack array whose first item is the message type; the Encode
 * functions build it with the msgpack packer between StartFrame and Finish. Variant kinds with a
 * native MessagePack form use it, the others travel as extension types, and arrays other than
 * zero-based one-dimensional Variant arrays carry a bounds header as their first item. Decoding
 * does not use the msgpack unpacker: TReader walks the bytes by hand, checking each length against
 * what is left and counting array items and nesting against TWireLimits.
 */
#include "platform/midas/Wire.h"

#include <msgpack.hpp>

#include <cstring>
#include <limits>

namespace midas {

using ole::Variant;
using rtl::Format;

namespace {

// Extension types of the variant kinds MessagePack has no native form for.
enum TExtType : int8_t {
    // These numbers are written by PackVariant and read back by TReader::Ext, so both sides must
    // agree on each.
    extNull = 1,
    extInt64 = 2,
    extCurrency = 3,
    extDate = 4,
    extOleStr = 5,
    extSmallint = 6,
    extByte = 7,
    extArrayHeader = 8, // first item of an array with bounds or an element type
};

// Dimensions a bounds header may carry; the count is also written in a single byte.
constexpr int MaxDims = 32;

// The packer's stream: appends to the frame being built.
struct TFrameBuffer {
    std::string Bytes;
    // The only member the msgpack packer needs from its stream.
    void write(const char* p, size_t n) { Bytes.append(p, n); }
};
using TPacker = msgpack::packer<TFrameBuffer>;

// Writes the low bytes of v, most significant first; PutBE(out, 0x0102, 2) gives 0x01 0x02, and
// bits above bytes are dropped.
void PutBE(char* out, uint64_t v, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) {
        out[i] = static_cast<char>(v & 0xFF);
        v >>= 8;
    }
}

// Inverse of PutBE; the caller must ensure the bytes exist.
uint64_t GetBE(const unsigned char* p, int bytes) {
    uint64_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v = (v << 8) | p[i];
    return v;
}

// An extension of the given type whose body is value in big-endian over bytes bytes.
void PackExt(TPacker& pk, int8_t type, uint64_t value, int bytes) {
    char data[8];
    PutBE(data, value, bytes);
    pk.pack_ext(static_cast<size_t>(bytes), type);
    pk.pack_ext_body(data, static_cast<size_t>(bytes));
}

// A bit copy, so NaN payloads and -0.0 come through exactly.
uint64_t DoubleBits(double d) {
    uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    return bits;
}

double BitsDouble(uint64_t bits) {
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

// Bytes appended as they are (the body functions of the packer append without a header).
void AppendRaw(TPacker& pk, const char* data, size_t n) {
    pk.pack_ext_body(data, n);
}

void PackText(TPacker& pk, std::string_view s) {
    pk.pack_str(static_cast<uint32_t>(s.size()));
    pk.pack_str_body(s.data(), static_cast<uint32_t>(s.size()));
}

void PackVariant(TPacker& pk, const Variant& value, int depth, const TWireLimits& limits);

void PackArray(TPacker& pk, const Variant& v, int depth, const TWireLimits& limits) {
    // Depth counts array levels only: each element is packed one level deeper.
    if (depth >= limits.MaxDepth)
        throw EWireError(
            Format("Variant arrays nested deeper than %d levels cannot be sent", limits.MaxDepth));
    const int dims = ole::VarArrayDimCount(v);
    const uint16_t elementType = v.Deref().VarType() & ole::varTypeMask;
    std::vector<int> low(static_cast<size_t>(dims)), high(static_cast<size_t>(dims));
    uint64_t total = 1;
    for (int k = 0; k < dims; ++k) {
        low[size_t(k)] = ole::VarArrayLowBound(v, k + 1);
        high[size_t(k)] = ole::VarArrayHighBound(v, k + 1);
        // Computed in 64 bits; bounds 1..3 and 0..1 give 3 * 2 = 6 elements.
        total *= uint64_t(int64_t(high[size_t(k)]) - low[size_t(k)] + 1);
    }
    if (dims == 1 && low[0] == 0 && elementType == ole::varVariant) {
        // The common shape (VarArrayOf) travels as a plain MessagePack array.
        pk.pack_array(static_cast<uint32_t>(total));
        // Zero-based, so index i runs from 0 to high, covering total elements.
        for (int i = 0; i <= high[0]; ++i)
            PackVariant(pk, v[i], depth + 1, limits);
        return;
    }
    // Checked only here because the plain shape above has a single dimension.
    if (dims > MaxDims)
        throw EWireError(Format("A variant array of %d dimensions cannot be sent", dims));
    // One more item than elements, as the bounds header takes the first place; the 6-element
    // example goes as an array of 7.
    pk.pack_array(static_cast<uint32_t>(total + 1));
    // Layout: two bytes element type, one byte dimension count, then per dimension a four-byte low
    // and a four-byte high bound as 32-bit patterns; two dimensions make 3 + 16 = 19 bytes.
    std::string header(3 + 8 * size_t(dims), '\0');
    PutBE(header.data(), elementType, 2);
    header[2] = static_cast<char>(dims);
    for (int k = 0; k < dims; ++k) {
        PutBE(header.data() + 3 + 8 * k, uint32_t(low[size_t(k)]), 4);
        PutBE(header.data() + 7 + 8 * k, uint32_t(high[size_t(k)]), 4);
    }
    pk.pack_ext(header.size(), extArrayHeader);
    pk.pack_ext_body(header.data(), header.size());
    // Storage order: the first dimension varies fastest.
    std::vector<int> index = low;
    for (uint64_t n = 0; n < total; ++n) {
        PackVariant(pk, v.At(index.data(), dims), depth + 1, limits);
        // For 1..3 by 0..1 the order is (1,0) (2,0) (3,0) (1,1) (2,1) (3,1): the first index
        // counts up and carries into the next when it passes its high bound.
        for (int k = 0; k < dims && ++index[size_t(k)] > high[size_t(k)]; ++k)
            index[size_t(k)] = low[size_t(k)];
    }
}

void PackVariant(TPacker& pk, const Variant& value, int depth, const TWireLimits& limits) {
    // A by-reference variant is sent as the value it points to.
    const Variant& v = value.Deref();
    const uint16_t type = v.VarType();
    // Any array, whatever its element type, goes through PackArray.
    if (type & ole::varArray) return PackArray(pk, v, depth, limits);
    switch (type) {
    case ole::varEmpty:
        pk.pack_nil();
        return;
    case ole::varNull:
        pk.pack_ext(0, extNull);
        return;
    case ole::varBoolean:
        if (v.AsBoolean())
            pk.pack_true();
        else
            pk.pack_false();
        return;
    case ole::varInteger:
        // Integer uses the native int32 form, which is also what every decoded MessagePack integer
        // becomes.
        pk.pack_int32(v.AsInteger());
        return;
    case ole::varSmallint:
        // Through int16 so negative values keep their bits: -2 is sent as 0xFFFE and read back by
        // Ext as -2.
        PackExt(pk, extSmallint, uint16_t(int16_t(v.AsInteger())), 2);
        return;
    case ole::varByte:
        PackExt(pk, extByte, uint8_t(v.AsInteger()), 1);
        return;
    case ole::varInt64:
        // Int64 goes as an extension so it does not come back narrowed to Integer.
        PackExt(pk, extInt64, uint64_t(v.AsInt64()), 8);
        return;
    case ole::varCurrency:
        PackExt(pk, extCurrency, uint64_t(v.AsCurrency().Scaled), 8);
        return;
    case ole::varDouble: {
        // Written by hand: the packer's pack_double turns integral doubles into integers (and
        // -0.0 into 0), which would come back as Integer variants.
        char data[9] = {char(0xCB)};
        // 0xCB is the MessagePack float 64 marker, followed by the bits big-endian.
        PutBE(data + 1, DoubleBits(v.AsDouble()), 8);
        AppendRaw(pk, data, sizeof data);
        return;
    }
    case ole::varDate:
        // A Date is a double too, but its extension type keeps it from decoding as Double.
        PackExt(pk, extDate, DoubleBits(v.AsDate()), 8);
        return;
    case ole::varString:
        // varString uses the native str form, while varOleStr below uses its extension, so the two
        // kinds stay apart after the round trip.
        PackText(pk, v.AsString());
        return;
    case ole::varOleStr: {
        const std::string s = v.AsString();
        pk.pack_ext(s.size(), extOleStr);
        pk.pack_ext_body(s.data(), s.size());
        return;
    }
    case ole::varDispatch:
        throw EWireError("A Dispatch variant cannot be sent: an automation object stays in the "
                         "process that holds it");
    default:
        throw EWireError("A variant of type (" + ole::VarTypeAsText(type) + ") cannot be sent");
    }
}

// Starts a frame: four bytes for the length, patched by Finish.
TFrameBuffer StartFrame() {
    TFrameBuffer b;
    b.Bytes.reserve(64);
    // Zero bytes hold the place of the length until Finish.
    b.Bytes.append(FrameHeaderSize, '\0');
    return b;
}

std::string Finish(TFrameBuffer& b) {
    // The length counts the body only, not the header.
    const uint64_t body = b.Bytes.size() - FrameHeaderSize;
    if (body > std::numeric_limits<uint32_t>::max())
        throw EWireError(Format("A frame of %llu bytes is too large to send",
                                static_cast<unsigned long long>(body)));
    // A 300-byte body gets the length bytes 0x00 0x00 0x01 0x2C.
    PutBE(b.Bytes.data(), body, 4);
    return std::move(b.Bytes);
}

// ---------------------------------------------------------------------------------------------
// Decoding: straight into variants, every length checked against the bytes that are there.

class TReader {
public:
    // Reads from a buffer it does not own; data and limits, kept by pointer and reference, must
    // outlive the reader.
    TReader(const void* data, size_t size, const TWireLimits& limits)
        : FBegin(static_cast<const unsigned char*>(data)), FPos(FBegin), FEnd(FBegin + size),
          FLimits(limits) {}

    size_t Remaining() const { return size_t(FEnd - FPos); }

    // Every decoding error reports the offset from the start of the body, taken from FPos when it
    // fails.
    [[noreturn]] void Fail(const std::string& what) const {
        throw EWireError(Format("Malformed frame at byte %zu: ", size_t(FPos - FBegin)) + what);
    }

    // n is checked before FPos moves, so reads through here never pass FEnd.
    const unsigned char* Take(uint64_t n) {
        if (n > Remaining())
            Fail(Format("%llu bytes needed, %zu left", static_cast<unsigned long long>(n),
                        Remaining()));
        const unsigned char* p = FPos;
        FPos += n;
        return p;
    }
    uint8_t Byte() { return *Take(1); }
    uint64_t BE(int bytes) { return GetBE(Take(uint64_t(bytes)), bytes); }

    // Accepts fixarray (0x90 to 0x9F, count in the low nibble), array 16 and array 32; 0x93 is
    // three items.
    uint32_t ArrayHeader(const char* what) {
        const uint8_t b = Byte();
        uint32_t n;
        if ((b & 0xF0) == 0x90)
            n = b & 0x0F;
        else if (b == 0xDC)
            n = uint32_t(BE(2));
        else if (b == 0xDD)
            n = uint32_t(BE(4));
        else
            Fail(Format("%s must be an array (found 0x%02X)", what, b));
        return CheckCount(n);
    }

    // Accepts fixstr (0xA0 to 0xBF, length in the low five bits), str 8, 16 and 32; Take checks
    // the length before the copy.
    std::string Text(const char* what) {
        const uint8_t b = Byte();
        uint64_t n;
        if ((b & 0xE0) == 0xA0)
            n = b & 0x1F;
        else if (b == 0xD9)
            n = BE(1);
        else if (b == 0xDA)
            n = BE(2);
        else if (b == 0xDB)
            n = BE(4);
        else
            Fail(Format("%s must be a string (found 0x%02X)", what, b));
        const unsigned char* p = Take(n);
        return std::string(reinterpret_cast<const char*>(p), size_t(n));
    }

    // Every MessagePack integer form: 0x05 is 5, 0xFF is -1, 0xD1 0xFF 0x9C is -100. A uint 64
    // above the int64 range is refused rather than wrapped.
    int64_t Integer(const char* what) {
        const uint8_t b = Byte();
        if (b <= 0x7F) return b;
        if (b >= 0xE0) return int8_t(b);
        switch (b) {
        case 0xCC:
            return int64_t(BE(1));
        case 0xCD:
            return int64_t(BE(2));
        case 0xCE:
            return int64_t(BE(4));
        case 0xCF: {
            const uint64_t u = BE(8);
            if (u > uint64_t(std::numeric_limits<int64_t>::max()))
                Fail(Format("%s is out of range", what));
            return int64_t(u);
        }
        case 0xD0:
            return int8_t(BE(1));
        case 0xD1:
            return int16_t(BE(2));
        case 0xD2:
            return int32_t(BE(4));
        case 0xD3:
            return int64_t(BE(8));
        default:
            Fail(Format("%s must be an integer (found 0x%02X)", what, b));
        }
    }

    bool Boolean(const char* what) {
        const uint8_t b = Byte();
        if (b == 0xC2) return false;
        if (b == 0xC3) return true;
        Fail(Format("%s must be a boolean (found 0x%02X)", what, b));
    }

    // Decodes one value, chosen by its first byte; depth is the array nesting of the value,
    // checked in Array.
    Variant Value(int depth) {
        const uint8_t b = Byte();
        if (b <= 0x7F) return Variant(int(b));
        if (b >= 0xE0) return Variant(int(int8_t(b)));
        if ((b & 0xF0) == 0x90) return Array(CheckCount(b & 0x0F), depth);
        if ((b & 0xE0) == 0xA0) return Str(b & 0x1F);
        switch (b) {
        case 0xC0:
            return Variant();
        case 0xC2:
            return Variant(false);
        case 0xC3:
            return Variant(true);
        case 0xCC:
        case 0xCD:
        case 0xCE:
        case 0xCF:
        case 0xD0:
        case 0xD1:
        case 0xD2:
        case 0xD3: {
            // Steps back onto the marker so Integer reads it again with all its forms.
            --FPos;
            const int64_t i = Integer("an integer");
            // Every integer form becomes an Integer variant, so a value outside int32 fails
            // instead of being cut.
            if (i < std::numeric_limits<int32_t>::min() || i > std::numeric_limits<int32_t>::max())
                Fail(Format("integer %lld does not fit an Integer variant",
                            static_cast<long long>(i)));
            return Variant(int(i));
        }
        case 0xCA: {
            float f;
            const uint32_t bits = uint32_t(BE(4));
            std::memcpy(&f, &bits, sizeof f);
            // A float 32 from another packer widens to Double.
            return Variant(double(f));
        }
        case 0xCB:
            return Variant(BitsDouble(BE(8)));
        case 0xD9:
            return Str(BE(1));
        case 0xDA:
            return Str(BE(2));
        case 0xDB:
            return Str(BE(4));
        case 0xDC:
            return Array(CheckCount(uint32_t(BE(2))), depth);
        case 0xDD:
            return Array(CheckCount(uint32_t(BE(4))), depth);
        case 0xD4:
        case 0xD5:
        case 0xD6:
        case 0xD7:
        case 0xD8:
            // fixext sizes: 0xD4 is 1 byte, 0xD7 is 8, 0xD8 is 16.
            return Ext(uint64_t(1) << (b - 0xD4));
        case 0xC7:
            return Ext(BE(1));
        case 0xC8:
            return Ext(BE(2));
        case 0xC9:
            return Ext(BE(4));
        default:
            // Back onto the offending byte so the error offset points at it.
            --FPos;
            Fail(Format("0x%02X is no variant kind (maps and binary data do not travel)", b));
        }
    }

private:
    // Every element takes at least one byte: a count beyond the bytes left is a lie, refused
    // before anything is allocated for it.
    uint32_t CheckCount(uint32_t n) {
        // 1000 items announced with 10 bytes left fail at once. FElements adds up across the whole
        // frame, so many small arrays together are held to MaxElements too.
        if (n > Remaining())
            Fail(Format("an array of %u items in %zu remaining bytes", n, Remaining()));
        FElements += n;
        if (FElements > FLimits.MaxElements)
            Fail(Format("more than %zu array items in one frame", FLimits.MaxElements));
        return n;
    }

    Variant Str(uint64_t n) {
        const unsigned char* p = Take(n);
        return Variant(std::string(reinterpret_cast<const char*>(p), size_t(n)));
    }

    // The type byte and the body are taken before the kind is checked, so a short frame fails as
    // such.
    Variant Ext(uint64_t size) {
        const int8_t type = int8_t(Byte());
        const unsigned char* p = Take(size);
        auto need = [&](uint64_t n, const char* kind) {
            if (size != n)
                Fail(Format("a %s of %llu bytes (expected %llu)", kind,
                            static_cast<unsigned long long>(size),
                            static_cast<unsigned long long>(n)));
        };
        switch (type) {
        case extNull:
            need(0, "Null");
            return Variant::Null();
        case extInt64:
            need(8, "Int64");
            return Variant(int64_t(GetBE(p, 8)));
        case extCurrency:
            need(8, "Currency");
            return Variant(ole::Currency{int64_t(GetBE(p, 8))});
        case extDate:
            need(8, "Date");
            return Variant::FromDate(BitsDouble(GetBE(p, 8)));
        case extOleStr:
            // No size check: an OleStr may have any length, including zero.
            return Variant::OleStr(std::string(reinterpret_cast<const char*>(p), size_t(size)));
        case extSmallint:
            need(2, "Smallint");
            return Variant::Smallint(int16_t(GetBE(p, 2)));
        case extByte:
            need(1, "Byte");
            return Variant::Byte(p[0]);
        case extArrayHeader:
            // FPos goes back to the type byte so the error offset points at it.
            FPos = p - 1;
            Fail("an array header outside the first place of an array");
        default:
            FPos = p - 1;
            Fail(Format("unknown variant kind (extension type %d)", type));
        }
    }

    // An array header sits at the first place of the array, as an extension of type 8.
    bool AtArrayHeader() const {
        // Peeks without moving FPos; the type byte sits after the marker and size bytes, at
        // FPos[1] for fixext, [2] for ext 8, [3] for ext 16 and [5] for ext 32, each checked
        // against the bytes left.
        if (Remaining() < 3) return false;
        const uint8_t b = FPos[0];
        if (b == 0xC7) return int8_t(FPos[2]) == extArrayHeader;
        if (b >= 0xD4 && b <= 0xD8) return int8_t(FPos[1]) == extArrayHeader;
        if (b == 0xC8) return Remaining() >= 4 && int8_t(FPos[3]) == extArrayHeader;
        if (b == 0xC9) return Remaining() >= 6 && int8_t(FPos[5]) == extArrayHeader;
        return false;
    }

    Variant Array(uint32_t count, int depth) {
        // depth is the level of this array and its items are read one deeper, so MaxDepth bounds
        // the nesting.
        if (depth >= FLimits.MaxDepth)
            Fail(Format("variant arrays nested deeper than %d levels", FLimits.MaxDepth));
        // An empty array has no room for a header and always decodes as the plain shape.
        if (count > 0 && AtArrayHeader()) return BoundedArray(count, depth);
        // The common shape: the items made in place in the vector the array takes over (count
        // is bounded by the bytes left in the frame).
        std::vector<Variant> items;
        items.reserve(count);
        for (uint32_t i = 0; i < count; ++i)
            items.push_back(Value(depth + 1));
        return ole::VarArrayOf(std::move(items));
    }

    Variant BoundedArray(uint32_t count, int depth) {
        // Reads the header again from its marker; the size is the ext length field or, for fixext,
        // 1 << (marker - 0xD4).
        const uint8_t b = Byte();
        uint64_t size = b == 0xC7   ? BE(1)
                        : b == 0xC8 ? BE(2)
                        : b == 0xC9 ? BE(4)
                                    : 1u << (b - 0xD4);
        Byte(); // the extension type, already seen
        const unsigned char* p = Take(size);
        // A header too short to hold the dimension count gives 0 and fails below.
        const int dims = size >= 3 ? p[2] : 0;
        // The size must match the dimension count exactly, e.g. 19 bytes for 2 dimensions.
        if (dims < 1 || dims > MaxDims || size != 3 + 8 * uint64_t(dims))
            Fail(Format("an array header of %llu bytes for %d dimensions",
                        static_cast<unsigned long long>(size), dims));
        const uint16_t elementType = uint16_t(GetBE(p, 2));
        std::vector<int> bounds, low(static_cast<size_t>(dims)), high(static_cast<size_t>(dims));
        uint64_t total = 1;
        for (int k = 0; k < dims; ++k) {
            // Bounds are read as signed 32-bit, mirroring the casts in PackArray.
            low[size_t(k)] = int32_t(GetBE(p + 3 + 8 * k, 4));
            high[size_t(k)] = int32_t(GetBE(p + 7 + 8 * k, 4));
            const int64_t length = int64_t(high[size_t(k)]) - low[size_t(k)] + 1;
            // A length of zero, high one below low, is allowed; only a lower high fails.
            if (length < 0)
                Fail(Format("dimension %d has the bounds %d..%d", k + 1, low[size_t(k)],
                            high[size_t(k)]));
            total = total * uint64_t(length);
            if (total > count) break; // checked below; keeps the product from overflowing
            bounds.push_back(low[size_t(k)]);
            bounds.push_back(high[size_t(k)]);
        }
        // The header took the first of count items, so it must announce exactly count - 1
        // elements; a break above leaves total over count and fails here.
        if (total != uint64_t(count) - 1)
            Fail(Format("an array header announcing other than the %u items that follow",
                        count - 1));
        // Once total matches, bounds holds a low and high pair for every dimension.
        Variant a = MakeArray(bounds, elementType);
        std::vector<int> index = low;
        // Items are placed in the order PackArray wrote them, first dimension fastest.
        for (uint64_t n = 0; n < total; ++n) {
            a.At(index.data(), dims) = Value(depth + 1);
            for (int k = 0; k < dims && ++index[size_t(k)] > high[size_t(k)]; ++k)
                index[size_t(k)] = low[size_t(k)];
        }
        return a;
    }

    // Creation errors become wire errors carrying the current offset.
    Variant MakeArray(const std::vector<int>& bounds, uint16_t elementType) {
        try {
            return ole::VarArrayCreate(bounds, elementType);
        } catch (const rtl::Exception& e) {
            Fail(e.Message());
        }
    }

    const unsigned char* FBegin;
    const unsigned char* FPos;
    const unsigned char* FEnd;
    const TWireLimits& FLimits;
    // Array items counted so far in this frame, against MaxElements.
    size_t FElements = 0;
};

} // namespace

// ---------------------------------------------------------------------------------------------

std::string EncodeOpen(std::string_view serverName, std::string_view serverGUID,
                       std::string_view secret) {
    // Five items: type, server name, server GUID, secret and protocol version, in the order
    // DecodeBody reads them.
    TFrameBuffer b = StartFrame();
    TPacker pk(b);
    pk.pack_array(5);
    pk.pack_uint8(uint8_t(TMessageType::Open));
    PackText(pk, serverName);
    PackText(pk, serverGUID);
    PackText(pk, secret);
    pk.pack_int32(ProtocolVersion);
    return Finish(b);
}

// Five items: type, call kind, member, the arguments, and one by-reference flag per argument;
// by-reference arguments send the value they point to.
std::string EncodeCall(ole::DispKind kind, std::string_view member,
                       const std::vector<Variant>& args, const TWireLimits& limits) {
    TFrameBuffer b = StartFrame();
    TPacker pk(b);
    pk.pack_array(5);
    pk.pack_uint8(uint8_t(TMessageType::Call));
    pk.pack_uint8(uint8_t(kind));
    PackText(pk, member);
    pk.pack_array(uint32_t(args.size()));
    for (const Variant& a : args)
        PackVariant(pk, a, 0, limits);
    pk.pack_array(uint32_t(args.size()));
    for (const Variant& a : args)
        if (a.IsByRef())
            pk.pack_true();
        else
            pk.pack_false();
    return Finish(b);
}

// Three items: type, result, and the by-reference values in argument order.
std::string EncodeResult(const Variant& result, const std::vector<Variant>& outs,
                         const TWireLimits& limits) {
    TFrameBuffer b = StartFrame();
    TPacker pk(b);
    pk.pack_array(3);
    pk.pack_uint8(uint8_t(TMessageType::Result));
    PackVariant(pk, result, 0, limits);
    pk.pack_array(uint32_t(outs.size()));
    for (const Variant& o : outs)
        PackVariant(pk, o, 0, limits);
    return Finish(b);
}

// Four items: type, class name, message, and whether the sender closes after it.
std::string EncodeError(std::string_view className, std::string_view message, bool closing) {
    TFrameBuffer b = StartFrame();
    TPacker pk(b);
    pk.pack_array(4);
    pk.pack_uint8(uint8_t(TMessageType::Error));
    PackText(pk, className);
    PackText(pk, message);
    if (closing)
        pk.pack_true();
    else
        pk.pack_false();
    return Finish(b);
}

namespace {
// A message of the type alone, a single item.
std::string EncodeBare(TMessageType type) {
    TFrameBuffer b = StartFrame();
    TPacker pk(b);
    pk.pack_array(1);
    pk.pack_uint8(uint8_t(type));
    return Finish(b);
}
} // namespace

std::string EncodePing() {
    return EncodeBare(TMessageType::Ping);
}
std::string EncodePong() {
    return EncodeBare(TMessageType::Pong);
}

// A zero length cannot hold a message, and anything over MaxFrame is refused before any body is
// read.
uint32_t DecodeFrameHeader(const unsigned char* header, const TWireLimits& limits) {
    const uint32_t size = uint32_t(GetBE(header, 4));
    if (size == 0) throw EWireError("Malformed frame: an empty body");
    if (size > limits.MaxFrame)
        throw EWireError(
            Format("Frame of %u bytes refused: the limit is %u bytes", size, limits.MaxFrame));
    return size;
}

TMessage DecodeBody(const void* data, size_t size, const TWireLimits& limits) {
    TReader r(data, size, limits);
    TMessage m;
    const uint32_t n = r.ArrayHeader("a message");
    if (n == 0) r.Fail("a message without a type");
    const int64_t type = r.Integer("the message type");
    // Each type fixes its item count; an Open with 4 items fails here.
    auto expect = [&](uint32_t items) {
        if (n != items)
            r.Fail(Format("a message of type %lld with %u items (expected %u)",
                          static_cast<long long>(type), n, items));
    };
    switch (type) {
    case int(TMessageType::Open):
        expect(5);
        m.ServerName = r.Text("the server name");
        m.ServerGUID = r.Text("the server GUID");
        m.Secret = r.Text("the secret");
        m.Version = int(r.Integer("the protocol version"));
        break;
    case int(TMessageType::Call): {
        expect(5);
        const int64_t kind = r.Integer("the call kind");
        // The kind must lie from 0 up to PropertyPut inclusive.
        if (kind < 0 || kind > int(ole::DispKind::PropertyPut))
            r.Fail(Format("unknown call kind %lld", static_cast<long long>(kind)));
        m.Kind = ole::DispKind(kind);
        m.Member = r.Text("the member name");
        const uint32_t argc = r.ArrayHeader("the arguments");
        // ArrayHeader has already refused counts beyond the bytes left, which bounds this reserve.
        m.Args.reserve(argc);
        for (uint32_t i = 0; i < argc; ++i)
            m.Args.push_back(r.Value(0));
        const uint32_t flags = r.ArrayHeader("the by-reference flags");
        // Call on the server indexes ByRef per argument, which this equality keeps in range.
        if (flags != argc) r.Fail(Format("%u by-reference flags for %u arguments", flags, argc));
        m.ByRef.reserve(flags);
        for (uint32_t i = 0; i < flags; ++i)
            m.ByRef.push_back(r.Boolean("a by-reference flag"));
        break;
    }
    case int(TMessageType::Result): {
        expect(3);
        m.Result = r.Value(0);
        const uint32_t outs = r.ArrayHeader("the by-reference outs");
        m.Outs.reserve(outs);
        for (uint32_t i = 0; i < outs; ++i)
            m.Outs.push_back(r.Value(0));
        break;
    }
    case int(TMessageType::Error):
        expect(4);
        m.ErrorClass = r.Text("the error class");
        m.ErrorMessage = r.Text("the error message");
        m.Closing = r.Boolean("the closing flag");
        break;
    case int(TMessageType::Ping):
    case int(TMessageType::Pong):
        expect(1);
        break;
    default:
        r.Fail(Format("unknown message type %lld", static_cast<long long>(type)));
    }
    // Set only after the switch, so an unknown type never reaches m.Type.
    m.Type = TMessageType(type);
    // A body holds exactly one message; leftover bytes fail.
    if (r.Remaining() != 0) r.Fail(Format("%zu bytes after the message", r.Remaining()));
    return m;
}

// One value alone, without frame header or message array.
std::string EncodeVariant(const Variant& value, const TWireLimits& limits) {
    TFrameBuffer b;
    TPacker pk(b);
    PackVariant(pk, value, 0, limits);
    return std::move(b.Bytes);
}

// The buffer must hold exactly one value and nothing after it.
Variant DecodeVariant(const void* data, size_t size, const TWireLimits& limits) {
    TReader r(data, size, limits);
    Variant v = r.Value(0);
    if (r.Remaining() != 0) r.Fail(Format("%zu bytes after the value", r.Remaining()));
    return v;
}

} // namespace midas
