#pragma once

#include "app/ZVBaseViewController.h"
#include "platform/share/ShareService.h"
#include "platform/ui/lists/TableView.h"
#include "usercentre/AccountBindViewModel.h"

#include <QPointer>

// "帐号与安全": which sign-in methods the logged-in account has, binding the missing ones (a phone
// with a password, the outside accounts whose apps are installed) and changing the password of
// the bound phone. The list loads under a status overlay; a failed load is tapped to try again.
class ZVAccountBindViewController : public ZVBaseViewController {
    Q_OBJECT
public:
    explicit ZVAccountBindViewController(QObject *parent = nullptr);

    ui::TableView *tableView() const { return m_tableView; }
    AccountBindViewModel *viewModel();

    void getBindingList();
    void tableViewDidSelectRowAtIndexPath(const ui::IndexPath &path);
    void thirdOauthWithpPlatform(const QString &platform);
    void loginWithShareInfos(const SocialAccount &account);

    // The binding parameters: those of a social login, plus "nick_name" (the account's name or "").
    static QVariantMap bindParams(const SocialAccount &account, const QString &serverPlatformCode);

protected:
    void loadView() override;
    void viewDidLoad() override;

private:
    void initUI();
    void reloadTable();

    QPointer<ui::TableView> m_tableView;
    QPointer<AccountBindViewModel> m_viewModel;
};
