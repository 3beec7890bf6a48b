#pragma once

// Maths functions of the image library. The checked ones throw CIBException
// kind 15 for an argument outside their domain; the others forward to the C
// library unchecked. Angles in radians.

double IBlog(double x);             // kind 15 for x <= 0
double IBsqrt(double x);            // kind 15 for x < 0 (-0 and NaN pass)
double IBpow(double x, double y);   // kind 15 when pow reports a domain or range error
double IBexp(double x);             // kind 15 when exp reports a domain or range error
double IBatan2(double y, double x);
double IBcos(double angle);
double IBsin(double angle);
double IBfabs(double x);
