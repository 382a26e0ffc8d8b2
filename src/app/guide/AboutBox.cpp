/*
 * Shows the program's About text in an information box with a single OK button, titled with the
 * product name.
 */
#include "app/guide/AboutBox.h"

#include "common/ProductName.h"
#include "common/Prompts.h"

void ShowAbout(Prompts &prompts) {
    // The three lines are joined with carriage returns.
    const QString text = QStringLiteral("KV5270 remote control software") + QLatin1Char('\r') +
                         QStringLiteral("via a micro-computer serial port,") + QLatin1Char('\r') +
                         QStringLiteral("Version 1.20 - Windows 95/98/Me/2000/XP,");
    prompts.MessageBox(PromptIcon::Information, PromptButtons::Ok,
                       QStringLiteral("About - ") + ProductName(), text);
}
