#pragma once

#include "usercentre/ZVLoginFormViewController.h"

#include <QPointer>
#include <QVariantMap>

#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"

// The logged-in user's profile table: avatar, nick name, gender, age and the self-description
// (its own screen). Changed fields gather in params() and go in one upload on save.
class ZVUserInfoController : public ZVLoginFormViewController {
    Q_OBJECT
public:
    enum class SaveDecision { Pop, AskForName, Send };

    explicit ZVUserInfoController(QObject *parent = nullptr);
    // Under "ZVSettings", with the self-description screen.
    static void registerScreens();

    // "nick_name" (text, or an invalid QVariant for an emptied field), "gender" (1 or 2), "age",
    // "avatar" (JPEG data).
    QVariantMap params() const { return m_params; }

    // What a save does with these params.
    static SaveDecision saveDecision(const QVariantMap &params);
    // The age sheet's first age: the one chosen on this screen, else the user's when not 0, else 20.
    static qint64 startingAge(const QVariantMap &params, qint64 userAge);

    ui::ImageView *avatarImgView() const { return m_avatarImgView; }
    QLineEdit *nameTextField() const { return m_nameTextField; }
    ui::Label *genderLabel() const { return m_genderLabel; }
    ui::Label *ageLabel() const { return m_ageLabel; }
    ui::Button *saveButton() const { return m_saveButton; }

    void saveClick();
    void didSelectRow(int row) override;

    // The sheets' answers, as their callbacks give them.
    void genderSelected(qint64 index);
    void ageSelected(qint64 age);
    void avatarPicked(const QByteArray &jpeg, const QImage &image);

protected:
    void viewDidLoad() override;

private:
    void storeName();
    void showGenderSelect();
    void showAgeSelect();
    void showAvatarSelect();

    QVariantMap m_params;
    QPointer<ui::ImageView> m_avatarImgView;
    QPointer<QLineEdit> m_nameTextField;
    QPointer<ui::Label> m_genderLabel;
    QPointer<ui::Label> m_ageLabel;
    QPointer<ui::Button> m_saveButton;
    bool m_saving = false;
};
