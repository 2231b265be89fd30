#include "app/ListedHistory.h"

using TypedUrlStore::TypedUrl;

void ListedHistory::Load()
{
    TCheckListBox::Update update(list_);
    TypedUrlStore::LoadTypedUrls([this](const TypedUrl& line) { AppendLine(line); });
}

void ListedHistory::DeleteTicked()
{
    try {
        TypedUrlStore::DeleteTickedTypedUrls(*this);
    } catch (...) {
        leadsTheRun_ = true;
        throw;
    }
    leadsTheRun_ = false;
}

void ListedHistory::Append(std::wstring_view address) { TypedUrlStore::AppendTypedUrl(address, *this); }

TypedUrl ListedHistory::Line(size_t index) const
{
    return {list_.LineText(index), times_.Find(list_.Data(index))};
}

void ListedHistory::RemoveTicked()
{
    if (list_.Count() > 0)
        list_.DeleteChecked();
}

void ListedHistory::ShowRun(const std::vector<TypedUrl>& run)
{
    TCheckListBox::Update update(list_);
    list_.Clear();
    times_.Clear();
    for (const TypedUrl& line : run)
        AppendLine(line);
}

void ListedHistory::AppendLine(const TypedUrl& line) { list_.Add(line.address, times_.Add(line.time)); }
