// Holds an object in its update state for a scope: BeginUpdate when made, EndUpdate when the
// scope ends, also when it ends by an exception. For string lists, collections, tree nodes and
// list items alike:
//
//   rtl::TUpdateScope update(*list);
//   list->Clear();
//   ... // observers hear of the change once, at the end
#pragma once

#include <exception>

namespace rtl {

template <class T> class TUpdateScope {
public:
    explicit TUpdateScope(T& target) : FTarget(target) { FTarget.BeginUpdate(); }
    TUpdateScope(const TUpdateScope&) = delete;
    TUpdateScope& operator=(const TUpdateScope&) = delete;

    // EndUpdate tells observers of the change, and they may raise. Leaving normally, their
    // exception goes on to the caller; leaving by an exception already, the first one wins.
    ~TUpdateScope() noexcept(false) {
        if (std::uncaught_exceptions() > FUnwinding) {
            try {
                FTarget.EndUpdate();
            } catch (...) {
            }
        } else {
            FTarget.EndUpdate();
        }
    }

private:
    T& FTarget;
    int FUnwinding = std::uncaught_exceptions();
};

} // namespace rtl
