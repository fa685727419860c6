/*
 * Saves XDG_CONFIG_HOME, redirects it, and later restores it, telling an unset variable from one
 * set to empty text.
 */
#include "TempConfigHome.h"

TempConfigHome::TempConfigHome()
    : m_old(qgetenv("XDG_CONFIG_HOME"))
    , m_hadOld(qEnvironmentVariableIsSet("XDG_CONFIG_HOME"))
{
    qputenv("XDG_CONFIG_HOME", m_dir.path().toUtf8());
}

TempConfigHome::~TempConfigHome()
{
    if (m_hadOld)
        qputenv("XDG_CONFIG_HOME", m_old);
    else
        qunsetenv("XDG_CONFIG_HOME");
}
