/*
 * Builds a set of sample Variants, compares Variants, and sets up a registry file and a socket
 * server for tests. AllKinds returns named values covering every scalar kind, edge numbers and
 * arrays with unusual bounds and nesting. Same compares an expected and an actual Variant, first
 * by kind, then by dimensions and bounds, then element by element, recursing into nested arrays
 * and returning a gtest result that names the first difference. RegistryFixture maps ProgID's
 * InprocServer32 to MIDAS_TEST_OBJECT in a .reg file. ServerFixture starts a TSocketServer for
 * each test, and Connect opens a connection to it.
 */
#include "tests/midas/MidasTest.h"

#include <cmath>
#include <cstring>
#include <limits>

using ole::Variant;

namespace midas_test {

std::vector<std::pair<std::string, Variant>> AllKinds() {
    // VarArrayCreate takes a low and high bound per dimension, so {1, 12} is one dimension indexed
    // 1 to 12, filled with 100 up to 1200.
    Variant months = ole::VarArrayCreate({1, 12});
    for (int m = 1; m <= 12; ++m)
        months[m] = Variant(m * 100);
    Variant grid = ole::VarArrayCreate({0, 1, -2, 1}); // 2 × 4, the second dimension from -2
    for (int r = 0; r <= 1; ++r)
        for (int c = -2; c <= 1; ++c)
            grid.At({r, c}) = Variant(std::to_string(r) + ":" + std::to_string(c));
    // Bounds 5 to 7 with element kind varInteger; only index 6 is set, so the other two keep
    // whatever the array starts with.
    Variant typed = ole::VarArrayCreate({5, 7}, ole::varInteger);
    typed[6] = Variant(42);
    // Three pairs give three dimensions, 0..1, 0..0 and 3..4, that is 2 × 1 × 2, with only the
    // element at {1, 0, 4} set.
    Variant cube = ole::VarArrayCreate({0, 1, 0, 0, 3, 4}, ole::varDouble);
    cube.At({1, 0, 4}) = Variant(2.5);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Edge values on purpose: int limits, -0.0, infinity, NaN, an empty string, empty and nested
    // arrays with non-zero bounds, and a string built with an explicit length so its embedded nul
    // and the text after it are kept.
    return {
        {"Empty", Variant()},
        {"Null", Variant::Null()},
        {"True", Variant(true)},
        {"False", Variant(false)},
        {"Integer", Variant(-123456)},
        {"Integer max", Variant(std::numeric_limits<int>::max())},
        {"Integer min", Variant(std::numeric_limits<int>::min())},
        {"Smallint", Variant::Smallint(-300)},
        {"Byte", Variant::Byte(255)},
        {"Int64", Variant(int64_t(-9007199254740993))},
        {"Double", Variant(3.141592653589793)},
        {"Double -0", Variant(-0.0)},
        {"Double inf", Variant(std::numeric_limits<double>::infinity())},
        {"Double NaN", Variant(nan)},
        {"Currency", Variant(ole::Currency{-922337203685477})},
        {"Date", Variant::FromDate(46003.75)},
        {"String", Variant(std::string("壞帳沖銷 \"quoted\" \0 nul", 28))},
        {"Empty string", Variant("")},
        {"OleStr", Variant::OleStr("中文 wide")},
        {"Empty array", ole::VarArrayOf({})},
        {"Array", ole::VarArrayOf({Variant(1), Variant("a"), Variant::Null(),
                                   ole::VarArrayOf({Variant(2.5), Variant()})})},
        {"Array 1..12", months},
        {"Array 2x4", grid},
        {"Typed array", typed},
        {"Array 3 dims", cube},
        {"Nested bounds", ole::VarArrayOf({grid, months, ole::VarArrayOf({typed})})},
    };
}

::testing::AssertionResult Same(const Variant& expected, const Variant& actual) {
    // Both sides are dereferenced so a by-reference Variant compares by the value it points to.
    const Variant& e = expected.Deref();
    const Variant& a = actual.Deref();
    if (e.VarType() != a.VarType())
        return ::testing::AssertionFailure() << "kind " << ole::VarTypeAsText(a.VarType())
                                             << ", expected " << ole::VarTypeAsText(e.VarType());
    if (e.IsArray()) {
        const int dims = ole::VarArrayDimCount(e);
        if (ole::VarArrayDimCount(a) != dims)
            return ::testing::AssertionFailure() << "dimensions differ";
        std::vector<int> low, high;
        for (int k = 1; k <= dims; ++k) {
            low.push_back(ole::VarArrayLowBound(e, k));
            high.push_back(ole::VarArrayHighBound(e, k));
            if (ole::VarArrayLowBound(a, k) != low.back() ||
                ole::VarArrayHighBound(a, k) != high.back())
                return ::testing::AssertionFailure() << "bounds of dimension " << k << " differ";
        }
        // If any dimension has high below low the array has no elements, so matching bounds alone
        // mean equal.
        for (int k = 0; k < dims; ++k)
            if (high[size_t(k)] < low[size_t(k)]) return ::testing::AssertionSuccess();
        // Walks every index like an odometer, first dimension fastest: for the 2×4 grid the order
        // is {0,-2}, {1,-2}, {0,-1}, … up to {1,1}; when the carry passes the last dimension all 8
        // were compared.
        std::vector<int> index = low;
        for (;;) {
            auto r = Same(e.At(index.data(), dims), a.At(index.data(), dims));
            if (!r) return r << " at index " << ::testing::PrintToString(index);
            int k = 0;
            for (; k < dims && ++index[size_t(k)] > high[size_t(k)]; ++k)
                index[size_t(k)] = low[size_t(k)];
            if (k == dims) return ::testing::AssertionSuccess();
        }
    }
    bool same;
    switch (e.VarType()) {
    case ole::varDouble:
    case ole::varDate: {
        const double x = e.AsDouble(), y = a.AsDouble();
        // Bitwise comparison, so a NaN equals the same NaN bits and -0.0 differs from 0.0, which
        // == would get the other way round.
        same = std::memcmp(&x, &y, sizeof x) == 0;
        break;
    }
    case ole::varCurrency:
        // Currency compares its scaled integer, avoiding any conversion to double.
        same = e.AsCurrency().Scaled == a.AsCurrency().Scaled;
        break;
    case ole::varInt64:
        same = e.AsInt64() == a.AsInt64();
        break;
    case ole::varEmpty:
    case ole::varNull:
        same = true;
        break;
    default:
        // Remaining kinds, such as booleans, the integer sizes and strings, are compared through
        // their string form.
        same = e.AsString() == a.AsString();
    }
    if (same) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "value " << ole::VarToStr(a) << ", expected " << ole::VarToStr(e);
}

// The .reg file uses CRLF line ends and sets the default value of ProgID's InprocServer32 key to
// MIDAS_TEST_OBJECT.
RegistryFixture::RegistryFixture() {
    testing_support::WriteFile(FDir.File("registry.reg"),
                               std::string("Windows Registry Editor Version 5.00\r\n\r\n"
                                           "[HKEY_CLASSES_ROOT\\") +
                                   ProgID + "\\InprocServer32]\r\n@=\"" + MIDAS_TEST_OBJECT +
                                   "\"\r\n\r\n");
}

void ServerFixture::SetUp() {
    midas::TServerConfig config;
    // Port 0 in the config; Connect reads the port to use from the started server through
    // FServer->Port().
    config.Port = 0;
    config.Classes.push_back({ProgID, "{6B0E2E9A-5C1D-4B8E-9F3A-2D7C1E4A8B01}"});
    FServer = std::make_unique<midas::TSocketServer>(config);
    FServer->Start();
}

void ServerFixture::TearDown() {
    // Destroys the server after each test so no server carries over into the next.
    FServer.reset();
}

// A port of 0 means the fixture's own server; timeouts are in milliseconds, 5 s to connect and 20
// s per call, and the connection is already open when returned.
ConnectionPtr ServerFixture::Connect(int port) {
    ConnectionPtr c(vcl::Create<midas::TSocketConnection>(nullptr));
    c->SetAddress("127.0.0.1");
    c->SetPort(port ? port : FServer->Port());
    c->SetServerName(ProgID);
    c->SetConnectTimeout(5000);
    c->SetCallTimeout(20000);
    c->Open();
    return c;
}

} // namespace midas_test
