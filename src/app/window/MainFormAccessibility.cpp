#include "app/window/MainFormAccessibility.h"

#include "common/AccessibleNames.h"
#include "common/WindowRole.h"

#include <QPushButton>
#include <QShortcut>

void MakeMainFormAccessible(QWidget &form) {
    ExposePlainWindowsAsWindows();
    // Buttons and the one-shot box are named by their captions, the measurement list by its
    // title (which changes with the unit), the status area by itself.
    NameControls(form, {{"ComboComx", "LabelComm", nullptr},
                        {"ZTemps2Mesures", "LabelT2Mesures", nullptr},
                        {"ZCompteMesures", "LabelNreMesures", nullptr},
                        {"ListMesures", "TitreMesure", nullptr},
                        {"Picture5270", "LabelImage", nullptr},
                        {"ZValMax", "LabelVMax", nullptr},
                        {"ZValMin", "LabelVMin", nullptr},
                        {"CheckVMax", nullptr, "Maximum threshold"},
                        {"CheckVMin", nullptr, "Minimum threshold"},
                        {"ChoixAction", "LabelAction", nullptr},
                        {"ZoneDDE", nullptr, "DDE item"}});

    // Through the button, so that F1 does nothing while an acquisition has it disabled.
    auto *guide = form.findChild<QPushButton *>(QStringLiteral("BoutonAide"));
    auto *help = new QShortcut(QKeySequence::HelpContents, &form);
    QObject::connect(help, &QShortcut::activated, guide, &QPushButton::click);
}
