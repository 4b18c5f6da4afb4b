// A job's server library for the report counter's tests. Option value 1 says what to do:
// "ok", "fail:<message>" (raises), "slow:<ms>" (sleeps, then succeeds). Every run appends
//   start|<job>|<company>|<user>|<value 1>|<value 2>|<company db>|<sub-job>|<product>|<count>
// and, when it succeeds, end|<job>|<sub-job> to the file named by $RC_TEST_JOB_LOG.
#include "suite/reportcounter/SvrController.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>

namespace {

std::string Text(const ole::Variant& v) {
    return v.IsEmpty() || v.IsNull() ? std::string() : ole::VarToStr(v);
}

void Append(const std::string& line) {
    if (const char* path = std::getenv("RC_TEST_JOB_LOG")) {
        std::ofstream out(path, std::ios::app);
        out << line << "\n";
    }
}

class TJob final : public reportcounter::ISvrController {
public:
    void Execute(const ole::Variant& p) override {
        const ole::Variant& values = p[3];
        const std::string what = Text(values[1]);
        const std::string v2 = ole::VarArrayHighBound(values, 1) >= 2 ? Text(values[2]) : "";
        Append("start|" + Text(p[0]) + "|" + Text(p[1]) + "|" + Text(p[2]) + "|" + what + "|" + v2 +
               "|" + Text(p[4]) + "|" + Text(p[5]) + "|" + Text(p[6]) + "|" +
               std::to_string(ole::VarArrayLength(p)));
        if (what.rfind("fail:", 0) == 0) throw std::runtime_error(what.substr(5));
        if (what.rfind("slow:", 0) == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(what.c_str() + 5)));
        Append("end|" + Text(p[0]) + "|" + Text(p[5]));
    }
    void Release() override { delete this; }
};

} // namespace

extern "C" __attribute__((visibility("default"))) reportcounter::ISvrController*
GetSvrController() {
    return new TJob;
}
