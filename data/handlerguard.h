#pragma once

#include "data/dberror.h"

#include <QString>
#include <utility>

namespace vg::data {

// A handler connected to a signal runs inside the event loop, which must not see an exception
// (Qt leaves that undefined). guarded() wraps it for the connection: a DbError it throws goes
// to report, which hands the message on (a signal the window shows it by).
template <class Handler, class Report>
auto guarded(Handler handler, Report report) {
    return [handler = std::move(handler), report = std::move(report)]() {
        try {
            handler();
        } catch (const DbError& e) {
            report(e.message());
        }
    };
}

} // namespace vg::data
