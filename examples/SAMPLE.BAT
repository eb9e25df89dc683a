@ECHO OFF
REM A batch file that carries its own scripts. VORDAXIL copies a section's
REM script into C:\VORDAX.OUT and has the interpreter named there run it.
REM %0 is the name this file was started by: VORDAXIL finds it by that name
REM from any folder, along PATH too.
ECHO Showing the GREETING script through TYPE:
VORDAXIL %0[GREETING]
GOTO END

[GREETING]
INTERPRETER=TYPE
OPTIONS=NONE
Hello from a script kept inside SAMPLE.BAT.
  Its lines reach C:\VORDAX.OUT exactly as written,
	tabs, blanks and lower case included.
[ENDSCRIPT]

[LISTING]
INTERPRETER=DIR
OPTIONS=/W
This script is never read by DIR: DIR just lists its options' files.
[ENDSCRIPT]

:END
