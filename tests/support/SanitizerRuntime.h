#pragma once

// In a sanitizer build, a program of the system that loads one of our
// libraries (scanimage loading the scanner backend) needs the sanitizer's
// runtime loaded first: the path to give it in LD_PRELOAD, or empty in an
// ordinary build.

#include <QString>

QString sanitizerRuntimeForPreload();
