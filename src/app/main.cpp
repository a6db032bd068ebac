#include <QApplication>

#include "app/AppSetup.h"
#include "app/Quelmo.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    quelmo::SetUpApplication(app);
    quelmo::TfrmQuelmo window(quelmo::MakeQtDialogs());
    window.show();
    return app.exec();
}
