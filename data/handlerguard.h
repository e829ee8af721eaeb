#pragma once

#include "data/dberror.h"

#include <QString>
#include <type_traits>
#include <utility>

namespace vg::data {

// A handler connected to a signal runs inside the event loop, which must not see an exception
// (Qt leaves that undefined). guarded() wraps it for the connection: a DbError it throws goes
// to report, which hands the message on (a signal the window shows it by). A report that takes
// the DbError itself also learns its code (a read-only file is told apart).
template <class Handler, class Report>
auto guarded(Handler handler, Report report) {
    return [handler = std::move(handler), report = std::move(report)]() {
        try {
            handler();
        } catch (const DbError& e) {
            if constexpr (std::is_invocable_v<Report, const DbError&>)
                report(e);
            else
                report(e.message());
        }
    };
}

} // namespace vg::data
