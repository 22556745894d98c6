// The drill-down groups the operator has toggled away from their default
// state in the preview, as keys the engine builds, compared without case.
#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

class TfrxExpandedGroups {
public:
    bool Contains(const QString& key) const;
    // Adds a key that is absent, removes one that is present; answers
    // whether the key is listed afterwards.
    bool Toggle(const QString& key);
    void Clear();
    bool IsEmpty() const { return items_.isEmpty(); }
    qsizetype Count() const { return items_.size(); }
    // In the order they were added, as first written.
    const QStringList& Items() const { return items_; }

private:
    QStringList items_;
    QSet<QString> folded_;
};
