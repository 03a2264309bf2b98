#pragma once

#include <QString>

class QCoreApplication;

// Qt's own texts in Chinese: the standard buttons of every message box ("确定",
// "是", "否", "取消") and the file, input and find dialogs. The attendants read
// only Chinese, so this is loaded before the first window.
class QtTranslation
{
public:
    // Loads qtbase_zh_CN from Qt's translations folder into `app`. False when the
    // file is missing (the program then runs with Qt's English texts).
    static bool installChinese(QCoreApplication &app);

    static QString catalogue(); // "qtbase_zh_CN"
};
