// A list of names each carrying a platform number: a printer's papers and
// paper sources, shown by name and sent to the device by number.
#pragma once

#include <QString>

#include <vector>

class NumberedNames {
public:
    struct Entry {
        QString name;
        int number;
    };

    void Add(const QString& name, int number) { entries_.push_back({name, number}); }
    void Clear() { entries_.clear(); }
    int Count() const { return int(entries_.size()); }
    const QString& Name(int index) const { return entries_.at(index).name; }
    int Number(int index) const { return entries_.at(index).number; }
    const std::vector<Entry>& Entries() const { return entries_; }

    int IndexOfNumber(int number) const
    {
        for (int i = 0; i < Count(); ++i)
            if (entries_[i].number == number)
                return i;
        return -1;
    }

private:
    std::vector<Entry> entries_;
};
