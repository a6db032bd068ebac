// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <vector>

#include <QObject>

#include "editor/QuelmoDocument.h"

namespace quelmo::testing {

// The document's changes that name any of `parts`, in the order told.
class ChangeSpy {
  public:
    ChangeSpy(QuelmoDocument& document, std::uint32_t parts) {
        // The handler captures this spy and the connection has no receiver object to end it, so
        // the handle is kept for the destructor.
        connection_ = QObject::connect(&document, &QuelmoDocument::Changed,
                                       [this, parts](const DocumentChange& c) {
                                           if (c.Has(parts))
                                               changes_.push_back(c);
                                       });
    }
    // Without this, a document that outlives the spy would call into a destroyed object.
    ~ChangeSpy() { QObject::disconnect(connection_); }
    // A copy would share the connection, and destroying either one would silence the other.
    ChangeSpy(const ChangeSpy&) = delete;
    ChangeSpy& operator=(const ChangeSpy&) = delete;

    std::size_t count() const { return changes_.size(); }
    bool isEmpty() const { return changes_.empty(); }
    // Needs at least one recorded change; at() throws for a bad index, but this does not check.
    const DocumentChange& last() const { return changes_.back(); }
    const DocumentChange& at(std::size_t i) const { return changes_.at(i); }
    void clear() { changes_.clear(); }

  private:
    QMetaObject::Connection connection_;
    std::vector<DocumentChange> changes_;
};

} // namespace quelmo::testing
