#pragma once

#include <QWidget>

class QLabel;

namespace App {

// The borderless start-up window: a light green strip with one blue status line.
class Splash : public QWidget {
    Q_OBJECT
public:
    explicit Splash(QWidget *parent = nullptr);
    void setInfo(const QString &text);
    QString info() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLabel *m_info;
};

} // namespace App
