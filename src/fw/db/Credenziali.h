#pragma once
// The user and password a connection uses when its caller names none: the
// built-in SYSDBA and its default password, or ISC_USER and ISC_PASSWORD
// from the environment when they are set (as Firebird's own tools take them),
// so that a site whose server has another password can be reached.
#include <QString>

namespace fw {

QString utentePredefinito();
QString passwordPredefinita();

} // namespace fw
