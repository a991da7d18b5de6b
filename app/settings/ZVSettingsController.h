#pragma once

#include "app/ZVBaseViewController.h"

#include "platform/ui/lists/TableView.h"
#include "platform/ui/views/Button.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/Switch.h"

#include <QPointer>
#include <QString>

// The settings screen: the user's avatar and name, account security, the three switches and the
// preferred quality, the cache size (tap to clear), feedback, about, logout and the version in the
// footer. The settings themselves live in ZVSettingsStore; this screen only shows and changes them.
class ZVSettingsController : public ZVBaseViewController {
    Q_OBJECT
public:
    explicit ZVSettingsController(QObject *parent = nullptr);
    ~ZVSettingsController() override;

    // Makes the settings screen and the screens it opens available from the layout registry
    // ("ZVSettings"); screens not built yet get titled placeholders. Safe to call more than once.
    static void registerScreens();

    // "1.00M": the byte total in mebibytes, whole kibibytes first.
    static QString cacheSizeText(qint64 bytes);
    // "Version 2.1.0    Build 35".
    static QString footerText(const QString &version, const QString &build);
    // The quality the sheet's button stores: 1..5 -> 269, 258, 259, 261, 264; else none (-1).
    static qint64 qualityForSheetIndex(int index);

    // Outlets.
    ui::ImageView *avatarImgView() const { return m_avatarImgView; }
    ui::Label *nameLabel() const { return m_nameLabel; }
    ui::Switch *hardDecodeSwitch() const { return m_hardDecodeSwitch; }
    ui::Switch *tipNotWIFISwitch() const { return m_tipNotWIFISwitch; }
    ui::Switch *backgroundSoundSwitch() const { return m_backgroundSoundSwitch; }
    ui::Label *resolutionLabel() const { return m_resolutionLabel; }
    ui::Button *logoutBtn() const { return m_logoutBtn; }
    ui::Label *cacheSizeLabel() const { return m_cacheSizeLabel; }
    ui::TableView *tableView() const { return m_tableView; }
    ui::Label *footerLabel() const { return m_footerLabel; }

    void initUI();
    void showVideoQualitySelect();
    void actionSheetClickedButtonAtIndex(int index);
    void clearCacheData();
    void hardDecodeSwitchClick(ui::Switch *sender);
    void tipNotWIFIClick(ui::Switch *sender);
    void backgroundSoundClick(ui::Switch *sender);
    void logoutBtnclick();
    void tableViewDidSelectRowAtIndexPath(const ui::IndexPath &path);

    bool shouldAutorotate() override { return false; }

signals:
    // Each cache-size figure shown, as its text (tests wait on it).
    void cacheSizeShown(const QString &text);

protected:
    void loadView() override;
    void viewDidLoad() override;

private:
    void registerNotification();
    void userDidLogin();
    void userInfoUpdate();
    void userDidLogout();
    void refreshCacheSize();
    void showCacheSize(const QString &text);
    void pushScreen(ui::ViewController *screen);
    ui::TableViewCell *cellAt(const ui::IndexPath &path) const;

    QPointer<ui::TableView> m_tableView;
    QPointer<ui::ImageView> m_avatarImgView;
    QPointer<ui::Label> m_nameLabel;
    QPointer<ui::Switch> m_hardDecodeSwitch;
    QPointer<ui::Switch> m_tipNotWIFISwitch;
    QPointer<ui::Switch> m_backgroundSoundSwitch;
    QPointer<ui::Label> m_resolutionLabel;
    QPointer<ui::Button> m_logoutBtn;
    QPointer<ui::Label> m_cacheSizeLabel;
    QPointer<ui::Label> m_footerLabel;
    std::vector<std::vector<QPointer<ui::TableViewCell>>> m_cells; // the layout's rows per section
    quint64 m_sizeGeneration = 0; // a size sum started before a clear must not show afterwards
};
