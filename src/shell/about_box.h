// "O programie": the version and what the program is for.
#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class TAboutBox;
}

namespace kolta::shell {

class Tool;

class TAboutBox : public QDialog {
    Q_OBJECT
public:
    TAboutBox(Tool &tool, QWidget *mainWindow);
    ~TAboutBox() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    std::unique_ptr<Ui::TAboutBox> ui_;
};

} // namespace kolta::shell
