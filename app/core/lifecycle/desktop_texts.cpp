#include "app/core/lifecycle/desktop_texts.h"

#include "app/texts/translation_settings.h"
#include "app/texts/translations.h"

namespace quorvel::desktopTexts {

namespace {
const texts::Translations &current()
{
    return texts::currentTranslations();
}
} // namespace

QString staysInTray()
{
    return current().system().staysInTray();
}

QString noticeOpen()
{
    return current().system().noticeOpen();
}

QString quitTitle()
{
    return current().menuBar().quitTitle();
}

QString quitMessage()
{
    return current().menuBar().quitMessage();
}

QString quitConfirm()
{
    return current().menuBar().quitConfirm();
}

QString cancel()
{
    return current().common().cancel();
}

QString more(int count)
{
    return current().menuBar().more({.count = count});
}

} // namespace quorvel::desktopTexts
