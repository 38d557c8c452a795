/*
 * Builds the about dialog from its Designer form and, each time it is shown, centres it over the
 * main window it was given as parent.
 */
#include "shell/about_box.h"

#include "ui_about_box.h"

namespace kolta::shell {

TAboutBox::TAboutBox(Tool &, QWidget *mainWindow)
    : QDialog(mainWindow), ui_(std::make_unique<Ui::TAboutBox>()) {
    ui_->setupUi(this);
}

TAboutBox::~TAboutBox() = default;

void TAboutBox::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    if (QWidget *main = parentWidget())
        move(main->x() + (main->width() - width()) / 2, main->y() + (main->height() - height()) / 2);
}

} // namespace kolta::shell
