// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <exception>
#include <new>

#include "app/Quelmo.h"
#include "app/WidgetHelpers.h"
#include "definitions/Error.h"

namespace quelmo {

// Runs a command; an error it raises ends it and reaches the error box. For
// every file of the window's handlers.
template <typename F> void TfrmQuelmo::Guarded(F&& command) {
    QString error;
    try {
        command();
        return;
    } catch (const QuelmoError& e) {
        error = QString::fromStdString(e.what());
    } catch (const std::bad_alloc&) {
        error = Text("Out of memory");
    } catch (const std::exception& e) {
        error = QString::fromStdString(e.what());
    }
    dialogs_->ShowError(this, ErrorBoxText(error));
}

} // namespace quelmo
