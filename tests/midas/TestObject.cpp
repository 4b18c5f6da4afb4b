// The automation object the wire tests host: loaded by CreateOleObject through a registry file,
// in the test program's own server and in the test server program alike.
#include "platform/ole/ComObj.h"
#include "platform/rtl/SysUtils.h"

#include <atomic>
#include <chrono>
#include <thread>

using ole::ArgValue;
using ole::SetOutArg;
using ole::Variant;

namespace {

std::atomic<int> Instances{0};

// A row of the result set the benchmark and the tests ask for.
Variant Row(int i) {
    return ole::VarArrayOf({Variant(i), Variant("item " + std::to_string(i)), Variant(i * 1.5),
                            Variant(ole::Currency{int64_t(i) * 12345}),
                            Variant::FromDate(46000 + i % 365)});
}

class TWireTestObject : public ole::TAutoObject {
public:
    TWireTestObject() {
        ++Instances;
        Method("Echo", 1, [](Args& a) { return ArgValue(a, 0); });
        // Swaps its two by-reference arguments and adds them up.
        Method("Swap", 2, [](Args& a) {
            Variant x = ArgValue(a, 0), y = ArgValue(a, 1);
            SetOutArg(a, 0, y);
            SetOutArg(a, 1, x);
            return Variant(x.AsInteger() + y.AsInteger());
        });
        // Raises an exception of the named class with the given message.
        Method("Fail", 2, [](Args& a) -> Variant {
            const std::string cls = ArgValue(a, 0).AsString(), msg = ArgValue(a, 1).AsString();
            if (cls == "EConvertError") throw rtl::EConvertError(msg);
            if (cls == "EOleError") throw rtl::EOleError(msg);
            if (cls == "std") throw std::runtime_error(msg);
            throw rtl::Exception(msg);
        });
        Method("Sleep", 1, [](Args& a) {
            std::this_thread::sleep_for(std::chrono::milliseconds(ArgValue(a, 0).AsInteger()));
            return ArgValue(a, 0);
        });
        Method("Rows", 1, [](Args& a) {
            const int n = ArgValue(a, 0).AsInteger();
            Variant rows = ole::VarArrayCreate({0, n - 1});
            for (int i = 0; i < n; ++i)
                rows[i] = Row(i);
            return rows;
        });
        // An automation object cannot leave its process.
        Method("Self", 0, [](Args&) { return Variant(ole::DispatchPtr(new TWireTestObject)); });
        Property(
            "Counter", [this] { return Variant(FCounter); },
            [this](const Variant& v) { FCounter = v.AsInteger(); });
        Property("Instances", [] { return Variant(Instances.load()); });
        // The provider seam of a client dataset: provider "pvdItems" has three rows.
        Method("AS_GetRecords", 4, [this](Args& a) {
            if (!rtl::SameText(ArgValue(a, 0).AsString(), "pvdItems"))
                throw rtl::EOleError("Provider " + ArgValue(a, 0).AsString() + " not found");
            const int count = ArgValue(a, 1).AsInteger();
            if (ArgValue(a, 3).AsBoolean()) FNext = 0;
            static const char* const codes[] = {"A01", "B02", "C03"};
            std::vector<Variant> rows;
            while (FNext < 3 && (count < 0 || int(rows.size()) < count)) {
                rows.push_back(ole::VarArrayOf(
                    {Variant(codes[FNext]), Variant((FNext + 1) * 10), Variant(FNext * 2.5)}));
                ++FNext;
            }
            SetOutArg(a, 2, Variant(int(rows.size())));
            Variant fields = ole::VarArrayOf({
                ole::VarArrayOf({Variant("CODE"), Variant("String"), Variant(10)}),
                ole::VarArrayOf({Variant("QTY"), Variant("Integer"), Variant(0)}),
                ole::VarArrayOf({Variant("PRICE"), Variant("Float"), Variant(0)}),
            });
            return ole::VarArrayOf({fields, ole::VarArrayOf(rows)});
        });
    }
    ~TWireTestObject() override { --Instances; }

private:
    int FCounter = 0;
    int FNext = 0;
};

} // namespace

extern "C" __attribute__((visibility("default"))) ole::IDispatch*
CreateAutomationObject(const char*) {
    return new TWireTestObject;
}
