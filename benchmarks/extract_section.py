# The section [RUN] of a batch file, extracted as VORDAXIL does it: lines compared upper-cased and
# without outer blanks, the next two non-empty lines as header lines (one without "=" ends it),
# the script lines as read, with their line ends, up to [ENDSCRIPT].
#   python3 extract_section.py BATCHFILE SCRIPTFILE
import sys


def main(source, target):
    state = 0
    with open(source, "rb") as lines, open(target, "wb") as out:
        for line in lines:
            normalised = line.rstrip(b"\n").rstrip(b"\r").upper().strip(b" ")
            if state == 0:
                state = 1 if normalised == b"[RUN]" else 0
            elif state < 3:
                if normalised:
                    if b"=" not in normalised:
                        return 1
                    state += 1
            elif normalised == b"[ENDSCRIPT]":
                break
            else:
                out.write(line)
    return 0


sys.exit(main(sys.argv[1], sys.argv[2]))
