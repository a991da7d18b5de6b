#pragma once

#include "discovery/SearchSingleResultItem.h"
#include "platform/ui/lists/CollectionView.h"

#include <memory>

namespace ui {
class Button;
class ImageView;
class Label;
} // namespace ui

// An anchor found by a search: round avatar with a "直播中" badge while live, nick name, followers
// and a follow button (hidden on the user's own row). Following asks the login sheet first when
// nobody is logged in; the button turns at once and turns back when the call fails. While a call
// for an anchor runs, further taps on it are ignored, and a reply only touches the button of a cell
// that still shows that anchor.
class SearchCollectionViewCell : public ui::CollectionViewCell {
    Q_OBJECT
public:
    static constexpr const char *kReuseIdentifier = "SearchCollectionViewCell";

    explicit SearchCollectionViewCell(QWidget *parent = nullptr);

    const std::shared_ptr<SearchSingleResultItem> &item() const { return m_item; }
    void setItem(const std::shared_ptr<SearchSingleResultItem> &item);
    void follow();

    ui::Button *selBtn() const { return m_selBtn; }
    ui::ImageView *headImageView() const { return m_headImageView; }
    ui::ImageView *livImageView() const { return m_livImageView; }
    ui::Label *nameLabel() const { return m_nameLabel; }
    ui::Label *subTitleLabel() const { return m_subTitleLabel; }

    void prepareForReuse() override;

protected:
    void layoutSubviews() override;

private:
    void initUI();

    std::shared_ptr<SearchSingleResultItem> m_item;
    ui::Button *m_selBtn;
    ui::ImageView *m_headImageView;
    ui::ImageView *m_livImageView;
    ui::Label *m_livLabel;
    ui::Label *m_nameLabel;
    ui::Label *m_subTitleLabel;
    ui::View *m_separator;
};
