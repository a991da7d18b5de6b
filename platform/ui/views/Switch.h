#pragma once

#include <QAbstractButton>
#include <QColor>

namespace ui {

// The phone's on/off switch: 51 x 31 points, a green track when on. A tap flips it and emits
// valueChanged; setting the value from code emits nothing, as on the phone.
class Switch : public QAbstractButton {
    Q_OBJECT
public:
    explicit Switch(QWidget *parent = nullptr);

    bool isOn() const { return isChecked(); }
    void setOn(bool on);
    void setOnTintColor(const QColor &c);

    QSize sizeHint() const override;

signals:
    void valueChanged(bool on);

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    QColor m_onTint{76, 217, 100};
    bool m_settingFromCode = false;
};

} // namespace ui
