#pragma once
// The configuration of the embedded Firebird engine.
//
// Firebird 3's engine runs by default in the server mode "Super", in which
// one process holds each database file for itself: a second process (another
// run of the program, a tool, isql-fb) cannot open a file the first has open.
// Our programs share their databases as they would through a server, so
// before the first call into the client library the engine is given a root
// folder of its own (environment variable FIREBIRD) whose firebird.conf asks
// for the shared mode "SuperClassic"; the system's own configuration is left
// as it is. Every process on one database file must run in the shared mode
// and use the same lock folder (FIREBIRD_LOCK, /tmp/firebird by default),
// which is left as the environment sets it.
#include <QString>

namespace fw::fb {

// The text of our firebird.conf.
QString embeddedEngineConf();

// Makes the engine root (once per user and configuration, in the user's cache
// folder, else in the temp folder) and points FIREBIRD to it, unless FIREBIRD
// is already set and not empty: a caller that sets it (scripts/demo.sh, an
// operator with an engine root of their own) keeps its choice. Returns the
// root in use, empty when no root could be made (the engine then runs on the
// system's configuration). Called once, before the client library is first
// used.
QString prepareEmbeddedEngine();

} // namespace fw::fb
