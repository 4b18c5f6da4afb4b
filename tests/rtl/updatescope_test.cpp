// The update scope ends the update however its scope is left.
#include "platform/rtl/Classes.h"
#include "platform/rtl/UpdateScope.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

struct TCounted {
    int Count = 0, Ends = 0;
    bool FailOnEnd = false;
    void BeginUpdate() { ++Count; }
    void EndUpdate() {
        --Count;
        ++Ends;
        if (FailOnEnd) throw std::runtime_error("observer");
    }
};

TEST(UpdateScope, EndsOnNormalExitAndOnException) {
    rtl::TStringList list;
    {
        rtl::TUpdateScope outer(list);
        rtl::TUpdateScope inner(list);
        EXPECT_EQ(list.UpdateCount(), 2);
    }
    EXPECT_EQ(list.UpdateCount(), 0);
    EXPECT_THROW(
        {
            rtl::TUpdateScope update(list);
            list.Add("x");
            throw std::logic_error("midway");
        },
        std::logic_error);
    EXPECT_EQ(list.UpdateCount(), 0);
}

TEST(UpdateScope, AnObserversErrorReachesTheCallerUnlessAnotherIsUnderWay) {
    TCounted t;
    t.FailOnEnd = true;
    EXPECT_THROW({ rtl::TUpdateScope update(t); }, std::runtime_error);
    EXPECT_EQ(t.Ends, 1);
    // Already unwinding: the first error wins and the update still ends.
    EXPECT_THROW(
        {
            rtl::TUpdateScope update(t);
            throw std::logic_error("first");
        },
        std::logic_error);
    EXPECT_EQ(t.Ends, 2);
    EXPECT_EQ(t.Count, 0);
}

} // namespace
