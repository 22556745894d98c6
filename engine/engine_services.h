// Installs the engine layer into the report services: reports get their
// prepared-pages store and engine from here. Called once at program start.
#pragma once

void RegisterEngineServices();
