// QDEMOS.so: the job library of the queue demonstration (scripts/demo-queue). Option value 1
// is how many milliseconds the job takes; "fail:<text>" makes it fail with that text.
#include "suite/reportcounter/SvrController.h"

#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <thread>

namespace {

class TDemoJob final : public reportcounter::ISvrController {
public:
    void Execute(const ole::Variant& p) override {
        const ole::Variant& values = p[3];
        const ole::Variant& v = values[ole::VarArrayLowBound(values, 1)];
        const std::string what = v.IsEmpty() || v.IsNull() ? std::string() : ole::VarToStr(v);
        if (what.rfind("fail:", 0) == 0) throw std::runtime_error(what.substr(5));
        std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(what.c_str())));
    }
    void Release() override { delete this; }
};

} // namespace

extern "C" __attribute__((visibility("default"))) reportcounter::ISvrController*
GetSvrController() {
    return new TDemoJob;
}
