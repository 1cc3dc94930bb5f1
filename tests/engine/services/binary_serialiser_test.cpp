/*
 * Checks that a binary format round-trips a nested model and that damaged input is refused without
 * large allocations. The sample types write and read their fields in the same order inside
 * records, and tests either serialise a whole model or append hand-made bytes to a bare header.
 * Global operator new is replaced so that an AllocationWatch can report the largest request made
 * during its lifetime. Where a reader is used directly, the header is read first, then the values.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "engine/services/base64.h"
#include "engine/services/binary_serialiser.h"

// Records the largest single allocation made while tracking is on, so the tests
// can show that a size read off the input is never allocated unchecked.
namespace {
std::atomic<bool> g_tracking{false};
std::atomic<size_t> g_largest{0};

// Backs the replaced operator new forms. With tracking off it only allocates; it must not itself
// use new, which would call back into it.
void* allocate(size_t size) {
    if (g_tracking.load(std::memory_order_relaxed)) {
        size_t seen = g_largest.load(std::memory_order_relaxed);
        // A failed exchange reloads seen with the current maximum, so the loop tries again or
        // stops once another thread has recorded something at least as large.
        while (size > seen && !g_largest.compare_exchange_weak(seen, size)) {
        }
    }
    // malloc(0) may return null, but operator new has to return a non-null pointer even for size
    // zero, hence the 1.
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}

struct AllocationWatch {
    AllocationWatch() {
        // Cleared before tracking starts, so an allocation from before the watch cannot count. The
        // two globals are shared, so watches must not overlap.
        g_largest = 0;
        g_tracking = true;
    }
    ~AllocationWatch() { g_tracking = false; }
    size_t largest() const { return g_largest.load(); }
};
}  // namespace

// These replace the operators for the whole program the file is linked into. The forms below go
// through malloc and free, so they must be changed together: memory from one allocator must not be
// released by another.
void* operator new(size_t size) { return allocate(size); }
void* operator new[](size_t size) { return allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }

using namespace engine;

namespace {

constexpr const char* kSchema = "feed-model";

// Shaped like the cross-promotion model: feeds of slots of adverts.
struct Advert {
    char16_t letter = u'a';
    std::string fileName;
    bool cached = false, active = false;
    int64_t updated = 0;
    std::string imageUrl;
    int32_t textureId = -1;
    float weight = 1;
    bool operator==(const Advert&) const = default;

    void write(BinaryWriter& w) const {
        // The order of these writes is the format; read must take the fields in the same order,
        // and new fields can only go at the end of the record, where an older reader skips them.
        writeRecord(w, [&] {
            w.writeChar16(letter);
            w.writeString(fileName);
            w.writeBool(cached);
            w.writeBool(active);
            w.writeInt64(updated);
            w.writeString(imageUrl);
            w.writeInt32(textureId);
            w.writeFloat(weight);
        });
    }
    bool read(BinaryReader& r) {
        return readRecord(r, [&] {
            // The chain stops at the first failure. 256 and 4096 bound the texts, and the last
            // test refuses a well-formed number below -1, the default of textureId.
            return r.readChar16(letter) && r.readString(fileName, 256) && r.readBool(cached) && r.readBool(active) &&
                   r.readInt64(updated) && r.readString(imageUrl, 4096) && r.readInt32(textureId) &&
                   r.readFloat(weight) && textureId >= -1;
        });
    }
};

struct Slot {
    int32_t number = 0;
    std::vector<Advert> adverts;
    int32_t position = 0;
    bool operator==(const Slot&) const = default;

    void write(BinaryWriter& w) const {
        writeRecord(w, [&] {
            w.writeInt32(number);
            writeList(w, adverts);
            w.writeInt32(position);
        });
    }
    bool read(BinaryReader& r) {
        return readRecord(r, [&] { return r.readInt32(number) && readList(r, adverts, 26) && r.readInt32(position); });
    }
};

struct Model {
    std::vector<std::vector<Slot>> feeds;
    std::vector<std::string> installed;
    bool operator==(const Model&) const = default;

    void write(BinaryWriter& w) const {
        writeRecord(w, [&] {
            writeList(w, feeds, [](BinaryWriter& bw, const std::vector<Slot>& slots) { writeList(bw, slots); });
            writeStringList(w, installed);
        });
    }
    bool read(BinaryReader& r) {
        return readRecord(r, [&] {
            return readList(r, feeds, [](BinaryReader& br, std::vector<Slot>& slots) { return readList(br, slots); }) &&
                   readStringList(r, installed);
        });
    }
};

Model sampleModel() {
    Model m;
    for (int f = 0; f < 2; ++f) {
        std::vector<Slot> slots;
        for (int s = 1; s <= 2; ++s) {
            Slot slot;
            slot.number = s;
            slot.position = s - 1;
            for (int a = 0; a < 3; ++a) {
                Advert ad;
                ad.letter = char16_t(u'a' + a);
                ad.fileName = std::to_string(s) + char('a' + a) + ".png";
                ad.cached = a % 2 == 0;
                ad.active = true;
                ad.updated = 1700000000000 + a;
                ad.imageUrl = "https://cdn.example.com/uploads/adverts/" + ad.fileName;
                ad.textureId = a - 1;
                ad.weight = 0.25f * float(a);
                slot.adverts.push_back(ad);
            }
            slots.push_back(slot);
        }
        m.feeds.push_back(slots);
    }
    m.installed = {"com.tamber.bike", "com.sorrel.drive"};
    return m;
}

std::vector<uint8_t> header() {
    // Finishing a writer without values leaves just the header, to which tests append their own
    // bytes.
    BinaryWriter w(kSchema, 1);
    return w.finish();
}

void putU32(std::vector<uint8_t>& b, uint32_t v) {
    // Lowest byte first, as the format stores its sizes: 0x80000000 becomes 00 00 00 80.
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}

}  // namespace

TEST(BinarySerialiser, RoundTripsAModelThroughBase64) {
    Model original = sampleModel();
    std::string error;
    auto bytes = serialise(original, kSchema, 1, &error);
    ASSERT_FALSE(bytes.empty()) << error;
    auto text = Base64::encode(bytes);
    auto back = Base64::decode(text);
    ASSERT_TRUE(back);
    Model decoded;
    uint32_t version = 0;
    ASSERT_TRUE(deserialise(*back, kSchema, 1, decoded, &error, &version)) << error;
    EXPECT_EQ(version, 1u);
    EXPECT_EQ(decoded, original);
}

TEST(BinarySerialiser, EveryTruncationIsRejectedAndLeavesTheModelUntouched) {
    auto bytes = serialise(sampleModel(), kSchema, 1);
    Model sentinel;
    sentinel.installed = {"untouched"};
    // Tries each shorter length, from 0 to one byte less than the whole. A fresh copy of the
    // sentinel shows that a failed read has not left half a model behind.
    for (size_t n = 0; n < bytes.size(); ++n) {
        Model target = sentinel;
        std::string error;
        EXPECT_FALSE(deserialise(std::span(bytes.data(), n), kSchema, 1, target, &error)) << n;
        EXPECT_FALSE(error.empty()) << n;
        EXPECT_EQ(target, sentinel) << n;
    }
}

TEST(BinarySerialiser, EveryBitFlipDecodesCleanlyOrFails) {
    const auto bytes = serialise(sampleModel(), kSchema, 1);
    size_t rejected = 0;
    AllocationWatch watch;
    for (size_t i = 0; i < bytes.size(); ++i) {
        for (int bit = 0; bit < 8; ++bit) {
            auto flipped = bytes;
            flipped[i] ^= uint8_t(1 << bit);
            Model target;
            if (!deserialise(flipped, kSchema, 1, target)) ++rejected;
        }
    }
    // Flips inside texts and numbers may still decode; tags, lengths and counts may not.
    EXPECT_GT(rejected, bytes.size());
    // A count is believed only up to the bytes left, so no flip can ask for much.
    EXPECT_LT(watch.largest(), 1024u * 1024u);
}

TEST(BinarySerialiser, OversizedLengthsAndCountsAreRejectedWithoutTheirAllocation) {
    struct Case {
        const char* what;
        uint8_t tag;
    } cases[] = {{"string", uint8_t(BinaryTag::String)}, {"list", uint8_t(BinaryTag::List)},
                 {"record", uint8_t(BinaryTag::Record)}, {"bytes", uint8_t(BinaryTag::Bytes)}};
    for (auto c : cases) {
        auto bytes = header();
        bytes.push_back(c.tag);
        putU32(bytes, 0x80000000u);  // 2^31
        bytes.resize(bytes.size() + 16, 0);
        AllocationWatch watch;
        BinaryReader r(bytes);
        ASSERT_TRUE(r.readHeader(kSchema, 1));
        std::string s;
        std::vector<uint8_t> blob;
        std::vector<std::string> list;
        // The tag picks the matching read call, so the failure comes from the size and not from a
        // wrong tag.
        bool read = c.tag == uint8_t(BinaryTag::String)  ? r.readString(s)
                    : c.tag == uint8_t(BinaryTag::Bytes) ? r.readBytes(blob)
                    : c.tag == uint8_t(BinaryTag::List)  ? readStringList(r, list)
                                                         : r.beginRecord();
        EXPECT_FALSE(read) << c.what;
        // Seeing the number as 2^31, and not as a negative one, shows that the size was read
        // unsigned; 16 bytes follow it, far fewer than claimed.
        EXPECT_NE(r.error().find("2147483648"), std::string::npos) << c.what << ": " << r.error();
        EXPECT_LT(watch.largest(), 4096u) << c.what;
    }
}

TEST(BinarySerialiser, WrongKindVersionMagicOrLeftoverBytesAreRejected) {
    Model m = sampleModel();
    auto v2 = serialise(m, kSchema, 2);
    Model target;
    std::string error;
    EXPECT_FALSE(deserialise(v2, kSchema, 1, target, &error));
    EXPECT_NE(error.find("unsupported model version 2"), std::string::npos) << error;
    EXPECT_FALSE(deserialise(serialise(m, "other-model", 1), kSchema, 1, target, &error));
    auto bytes = serialise(m, kSchema, 1);
    auto badMagic = bytes;
    badMagic[0] = 'X';
    EXPECT_FALSE(deserialise(badMagic, kSchema, 1, target, &error));
    auto extra = bytes;
    extra.push_back(0);
    EXPECT_FALSE(deserialise(extra, kSchema, 1, target, &error));
    EXPECT_NE(error.find("left over"), std::string::npos) << error;
    // The unchanged bytes must still be accepted, which ties the refusals above to the one thing
    // each changed.
    EXPECT_TRUE(deserialise(bytes, kSchema, 1, target));
}

TEST(BinarySerialiser, ValuesOutOfRangeAreRejected) {
    auto withValue = [](BinaryTag tag, std::vector<uint8_t> payload) {
        auto bytes = header();
        bytes.push_back(uint8_t(tag));
        bytes.insert(bytes.end(), payload.begin(), payload.end());
        return bytes;
    };
    bool b;
    float f;
    double d;
    int32_t i;
    {
        auto bytes = withValue(BinaryTag::Bool, {2});
        BinaryReader r(bytes);
        EXPECT_TRUE(r.readHeader(kSchema, 1));
        EXPECT_FALSE(r.readBool(b));
    }
    {
        // Read lowest byte first this is 0x7fc00000: all eight exponent bits set and a fraction
        // that is not zero.
        auto bytes = withValue(BinaryTag::Float, {0, 0, 0xc0, 0x7f});  // NaN
        BinaryReader r(bytes);
        EXPECT_TRUE(r.readHeader(kSchema, 1));
        EXPECT_FALSE(r.readFloat(f));
    }
    {
        auto bytes = withValue(BinaryTag::Double, {0, 0, 0, 0, 0, 0, 0xf0, 0x7f});  // infinity
        BinaryReader r(bytes);
        EXPECT_TRUE(r.readHeader(kSchema, 1));
        EXPECT_FALSE(r.readDouble(d));
    }
    {
        auto bytes = withValue(BinaryTag::Int64, {1, 0, 0, 0, 0, 0, 0, 0});  // an int64 where an int32 is due
        BinaryReader r(bytes);
        EXPECT_TRUE(r.readHeader(kSchema, 1));
        EXPECT_FALSE(r.readInt32(i));
        EXPECT_NE(r.error().find("expected int32"), std::string::npos) << r.error();
        EXPECT_FALSE(r.skipValue());  // the failure sticks
    }
}

TEST(BinarySerialiser, AModelCheckRejectsTooManyElements) {
    Model m = sampleModel();
    // 3 adverts and 30 copies make 33, over the limit of 26 in Slot::read. Slot::write sets no
    // such limit, so the bytes are well formed and it is the reader that refuses.
    for (int a = 0; a < 30; ++a) m.feeds[0][0].adverts.push_back(m.feeds[0][0].adverts[0]);
    Model target;
    std::string error;
    EXPECT_FALSE(deserialise(serialise(m, kSchema, 1), kSchema, 1, target, &error));
    EXPECT_NE(error.find("more than 26"), std::string::npos) << error;
}

TEST(BinarySerialiser, AnOlderReaderSkipsFieldsANewerWriterAppended) {
    BinaryWriter w(kSchema, 1);
    w.beginRecord();
    w.writeInt32(42);
    w.writeString("added later");
    w.beginList(1);
    w.writeBool(true);
    w.endList();
    w.endRecord();
    auto bytes = w.finish();
    BinaryReader r(bytes);
    int32_t v = 0;
    ASSERT_TRUE(r.readHeader(kSchema, 1));
    ASSERT_TRUE(r.beginRecord());
    ASSERT_TRUE(r.readInt32(v));
    // Only the int32 has been read; endRecord steps over the string and the list to the record's
    // end, and finish then finds nothing left.
    ASSERT_TRUE(r.endRecord());
    EXPECT_TRUE(r.finish()) << r.error();
    EXPECT_EQ(v, 42);
}

TEST(BinarySerialiser, ReadsInsideARecordStopAtItsEnd) {
    // A record that claims 5 bytes holding a string that claims 20: the string
    // must not read past the record even though the input goes on.
    auto bytes = header();
    bytes.push_back(uint8_t(BinaryTag::Record));
    // Five bytes are just the string's tag and its four-byte length, so the 20 letters lie wholly
    // outside the record.
    putU32(bytes, 5);
    bytes.push_back(uint8_t(BinaryTag::String));
    putU32(bytes, 20);
    bytes.resize(bytes.size() + 20, 'x');
    BinaryReader r(bytes);
    std::string s;
    ASSERT_TRUE(r.readHeader(kSchema, 1));
    ASSERT_TRUE(r.beginRecord());
    EXPECT_FALSE(r.readString(s));
}

TEST(BinarySerialiser, DeepNestingIsRefusedOnBothSides) {
    auto bytes = header();
    // 10000 levels cost only 50000 bytes of input, so without a depth limit a small input could
    // drive a recursive reader through the stack.
    for (int i = 0; i < 10000; ++i) {
        bytes.push_back(uint8_t(BinaryTag::List));
        putU32(bytes, 1);
    }
    BinaryReader r(bytes);
    ASSERT_TRUE(r.readHeader(kSchema, 1));
    EXPECT_FALSE(r.skipValue());
    EXPECT_NE(r.error().find("nesting"), std::string::npos) << r.error();

    BinaryWriter w(kSchema, 1);
    // Each open record is one level, so the last call goes one past the limit and the writer is
    // already marked failed before finish.
    for (int i = 0; i < BinaryFormat::kMaxDepth + 1; ++i) w.beginRecord();
    EXPECT_FALSE(w.ok());
}

// A good result holds at least the header, so an empty vector can stand for failure, with the
// reason in error(). The cases are too few values, too many, a number the reader would refuse, and
// a record not closed.
TEST(BinarySerialiser, WriterMisuseGivesNoBytes) {
    {
        BinaryWriter w(kSchema, 1);
        w.beginList(2);
        w.writeInt32(1);
        w.endList();
        EXPECT_TRUE(w.finish().empty());
        EXPECT_NE(w.error().find("fewer values"), std::string::npos);
    }
    {
        BinaryWriter w(kSchema, 1);
        w.beginList(0);
        w.writeInt32(1);
        EXPECT_TRUE(w.finish().empty());
    }
    {
        BinaryWriter w(kSchema, 1);
        w.writeFloat(std::numeric_limits<float>::quiet_NaN());
        EXPECT_TRUE(w.finish().empty());
    }
    {
        BinaryWriter w(kSchema, 1);
        w.beginRecord();
        EXPECT_TRUE(w.finish().empty());
        EXPECT_NE(w.error().find("left open"), std::string::npos);
    }
}
