/*
 * Each default comes from its environment variable, falling back to the built-in value when the
 * variable is unset or empty.
 */
#include "fw/db/Credenziali.h"
#include <QtGlobal>

namespace fw {

namespace {
QString daAmbiente(const char* nome, const char* predefinito)
{
    const QString v = qEnvironmentVariable(nome);
    return v.isEmpty() ? QString::fromLatin1(predefinito) : v;
}
} // namespace

QString utentePredefinito() { return daAmbiente("ISC_USER", "SYSDBA"); }
QString passwordPredefinita() { return daAmbiente("ISC_PASSWORD", "plumtrail"); }

} // namespace fw
