// The frame format alone: every variant kind and shape, calls and answers, and what a hostile
// or broken frame gets.
#include "tests/midas/MidasTest.h"

#include "platform/midas/Wire.h"

using namespace midas;
using midas_test::Same;
using ole::Variant;

namespace {

// The header's length must equal the body size. Both EXPECTs go on after a mismatch, and the body
// is decoded with the same limits as the header.
TMessage Decode(const std::string& frame, const TWireLimits& limits = {}) {
    EXPECT_GE(frame.size(), FrameHeaderSize);
    const uint32_t size =
        DecodeFrameHeader(reinterpret_cast<const unsigned char*>(frame.data()), limits);
    EXPECT_EQ(size, frame.size() - FrameHeaderSize);
    return DecodeBody(frame.data() + FrameHeaderSize, frame.size() - FrameHeaderSize, limits);
}

std::string Bytes(std::initializer_list<int> bytes) {
    std::string s;
    for (int b : bytes)
        s += char(b);
    return s;
}

// A call body ([2, kind, name, args, flags]) around raw argument bytes.
std::string CallWith(const std::string& argsArray, const std::string& flagsArray) {
    // A fixed prefix up to and including the name "Echo". The argument and flags bytes are
    // appended raw, so each case can break just one part.
    return Bytes({0x95, 0x02, 0x00, 0xA4}) + "Echo" + argsArray + flagsArray;
}

// Repeats the same one-byte opener depth times before a single final byte, so Nested(3) is 4 bytes
// long.
std::string Nested(int depth) {
    return std::string(size_t(depth), char(0x91)) + Bytes({0xC0});
}

} // namespace

// Each kind is checked twice: as a bare encoded variant and inside a result frame together with
// its outs.
TEST(Wire, EveryVariantKindAndShapeTravels) {
    for (const auto& [name, value] : midas_test::AllKinds()) {
        SCOPED_TRACE(name);
        const std::string bytes = EncodeVariant(value);
        EXPECT_TRUE(Same(value, DecodeVariant(bytes.data(), bytes.size()))) << name;
        // And inside a result, by-reference outs included.
        TMessage m = Decode(EncodeResult(value, {value, Variant(1)}));
        ASSERT_EQ(m.Type, TMessageType::Result);
        EXPECT_TRUE(Same(value, m.Result));
        ASSERT_EQ(m.Outs.size(), 2u);
        // Only the first out is the value under test; the second is the integer 1.
        EXPECT_TRUE(Same(value, m.Outs[0]));
    }
}

TEST(Wire, CallsCarryKindNameArgumentsAndByReferenceFlags) {
    Variant out = ole::VarArrayOf({Variant("old")});
    TMessage m = Decode(EncodeCall(ole::DispKind::PropertyPut, "Counter",
                                   {Variant(7), Variant::ByRef(&out), Variant::OleStr("x")}));
    ASSERT_EQ(m.Type, TMessageType::Call);
    EXPECT_EQ(m.Kind, ole::DispKind::PropertyPut);
    EXPECT_EQ(m.Member, "Counter");
    ASSERT_EQ(m.Args.size(), 3u);
    EXPECT_TRUE(Same(out, m.Args[1])); // a by-reference argument travels by its value
    // One flag per argument, true only for the one passed with Variant::ByRef.
    EXPECT_EQ(m.ByRef, (std::vector<bool>{false, true, false}));

    m = Decode(EncodeError("EConvertError", "'x' is not a valid integer value", true));
    EXPECT_EQ(m.ErrorClass, "EConvertError");
    EXPECT_EQ(m.ErrorMessage, "'x' is not a valid integer value");
    // The third argument of EncodeError sets Closing on the decoded message.
    EXPECT_TRUE(m.Closing);
    m = Decode(EncodeOpen("Orvane.WireTest", "{GUID}", "secret"));
    EXPECT_EQ(m.ServerName, "Orvane.WireTest");
    EXPECT_EQ(m.Secret, "secret");
    // The open message carries ProtocolVersion, stamped by the encoder.
    EXPECT_EQ(m.Version, ProtocolVersion);
}

TEST(Wire, WhatCannotTravelIsRefusedBeforeSending) {
    Variant obj(ole::DispatchPtr(std::make_shared<ole::TAutoObject>()));
    try {
        // The Dispatch sits inside an array, so the check reaches nested items too.
        EncodeCall(ole::DispKind::Method, "Echo", {ole::VarArrayOf({Variant(1), obj})});
        FAIL() << "a Dispatch was encoded";
    } catch (const EWireError& e) {
        EXPECT_NE(std::string(e.what()).find("Dispatch"), std::string::npos) << e.what();
    }
    // 100 arrays around an integer are refused by the encoder, while the decoder accepts up to
    // MaxDepth levels.
    Variant deep = Variant(1);
    for (int i = 0; i < 100; ++i)
        deep = ole::VarArrayOf({deep});
    EXPECT_THROW(EncodeResult(deep, {}), EWireError);
}

TEST(Wire, FrameLengthsAreCheckedBeforeAnythingIsAllocated) {
    TWireLimits limits;
    // MaxFrame is inclusive. Lengths are built big-endian as the header carries them.
    limits.MaxFrame = 1000;
    auto header = [&](uint32_t n) {
        const unsigned char h[4] = {uint8_t(n >> 24), uint8_t(n >> 16), uint8_t(n >> 8),
                                    uint8_t(n)};
        return DecodeFrameHeader(h, limits);
    };
    EXPECT_EQ(header(1000), 1000u);
    EXPECT_THROW(header(1001), EWireError);
    EXPECT_THROW(header(0xFFFFFFFF), EWireError);
    // A zero-length frame is refused like an oversized one.
    EXPECT_THROW(header(0), EWireError);
}

TEST(Wire, MalformedBodiesAreErrorsNeverCrashes) {
    // A valid one-integer argument list and its matching flags, so each case below breaks exactly
    // one thing.
    const std::string goodArgs = Bytes({0x91, 0x01}), goodFlags = Bytes({0x91, 0xC2});
    struct Case {
        const char* Name;
        std::string Body;
    } cases[] = {
        {"not an array", Bytes({0xC0})},
        {"empty message", Bytes({0x90})},
        {"unknown message type", Bytes({0x91, 0x63})},
        {"ping with extra items", Bytes({0x92, 0x05, 0xC0})},
        {"truncated call", CallWith(goodArgs, goodFlags).substr(0, 9)},
        {"bytes after the message", CallWith(goodArgs, goodFlags) + "xx"},
        {"unknown call kind", Bytes({0x95, 0x02, 0x07, 0xA1, 'X', 0x90, 0x90})},
        {"fewer flags than arguments", CallWith(goodArgs, Bytes({0x90}))},
        {"flag that is no boolean", CallWith(goodArgs, Bytes({0x91, 0x01}))},
        {"map argument", CallWith(Bytes({0x91, 0x80}), goodFlags)},
        {"binary argument", CallWith(Bytes({0x91, 0xC4, 0x00}), goodFlags)},
        {"reserved byte 0xC1", CallWith(Bytes({0x91, 0xC1}), goodFlags)},
        {"unknown extension kind", CallWith(Bytes({0x91, 0xD4, 0x63, 0x00}), goodFlags)},
        {"Int64 of 3 bytes", CallWith(Bytes({0x91, 0xC7, 0x03, 0x02, 1, 2, 3}), goodFlags)},
        {"integer beyond Integer", CallWith(Bytes({0x91, 0xCE, 0x80, 0, 0, 0}), goodFlags)},
        {"array of 4 billion items",
         CallWith(Bytes({0x91, 0xDD, 0xFF, 0xFF, 0xFF, 0xFF}), goodFlags)},
        {"string longer than the frame", CallWith(Bytes({0x91, 0xDB, 0x7F, 0, 0, 0}), goodFlags)},
        {"array header out of place",
         CallWith(Bytes({0x91, 0xC7, 0x0B, 0x08}) + std::string(11, '\0'), goodFlags)},
        {"header announcing more items", CallWith(Bytes({0x91, 0x92, 0xC7, 0x0B, 0x08, 0x00, 0x0C,
                                                         0x01, 0, 0, 0, 0, 0, 0, 0, 5, 0xC0}),
                                                  goodFlags)},
        {"header with reversed bounds", CallWith(Bytes({0x91, 0x92, 0xC7, 0x0B, 0x08, 0x00, 0x0C,
                                                        0x01, 0, 0, 0, 5, 0, 0, 0, 0, 0xC0}),
                                                 goodFlags)},
        {"header with a bad element type", CallWith(Bytes({0x91, 0x92, 0xC7, 0x0B, 0x08, 0x00, 0x63,
                                                           0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0xC0}),
                                                    goodFlags)},
        {"10,000 nested arrays", CallWith(Bytes({0x91}) + Nested(10000), goodFlags)},
    };
    // Every malformed body must raise EWireError whose message contains "Malformed frame". Any
    // other exception type escapes and fails the test.
    for (const auto& c : cases) {
        try {
            DecodeBody(c.Body.data(), c.Body.size());
            ADD_FAILURE() << c.Name << ": decoded";
        } catch (const EWireError& e) {
            EXPECT_NE(std::string(e.what()).find("Malformed frame"), std::string::npos)
                << c.Name << ": " << e.what();
        }
    }
    // Depth up to the limit is fine.
    const std::string atLimit = CallWith(Bytes({0x91}) + Nested(TWireLimits{}.MaxDepth), goodFlags);
    EXPECT_EQ(DecodeBody(atLimit.data(), atLimit.size()).Args.size(), 1u);
}

TEST(Wire, ArrayItemsOfAllArraysInAFrameAreBounded) {
    TWireLimits limits;
    // MaxElements counts items summed over every array in a frame, not per array.
    limits.MaxElements = 10;
    const Variant ten = ole::VarArrayOf(std::vector<Variant>(10, Variant(1)));
    std::string bytes = EncodeVariant(ten);
    // Ten items in one array meets the limit exactly.
    EXPECT_TRUE(Same(ten, DecodeVariant(bytes.data(), bytes.size(), limits)));
    // Arrays of five inside one: 6 items, then 12, beyond the limit only together.
    const Variant five = ole::VarArrayOf(std::vector<Variant>(5, Variant(1)));
    bytes = EncodeVariant(ole::VarArrayOf({five}));
    EXPECT_NO_THROW(DecodeVariant(bytes.data(), bytes.size(), limits));
    // The outer array's 2 items plus 5 + 5 inner ones make 12, beyond the limit of 10; a single
    // inner five gave 1 + 5 = 6.
    bytes = EncodeVariant(ole::VarArrayOf({five, five}));
    EXPECT_THROW(DecodeVariant(bytes.data(), bytes.size(), limits), EWireError);
}
