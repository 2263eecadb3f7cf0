#!/bin/sh
# Starts the program on a folder whose registry file cannot be used and
# checks that it names the file, stays up (its message box open over the
# window) and leaves the file as it was.
#   quelva-starts-over.sh QUELVA damaged|folder|fifo
set -u
quelva=$1
home=$(mktemp -d)
registry=$home/Quelva_Registro.xml
trap 'rm -rf "$home"' EXIT
case $2 in
  damaged) printf '<Registro><Clave Nombre="SOFTWARE">' >"$registry" ;;
  folder) mkdir "$registry" ;;
  fifo) mkfifo "$registry" ;;
  *) echo "unknown case $2" >&2; exit 2 ;;
esac
QUELVA_HOME=$home "$quelva" 2>"$home/stderr.txt" &
pid=$!
# The message comes once the window is up; a loaded machine may take a while.
i=0
while [ $i -lt 1200 ] && kill -0 $pid 2>/dev/null && ! grep -q "Quelva_Registro.xml" "$home/stderr.txt"; do
  sleep 0.1
  i=$((i + 1))
done
status=0
if ! kill -0 $pid 2>/dev/null; then
  wait $pid
  echo "quelva ended at start (exit $?)" >&2
  status=1
elif ! grep -q "El archivo del registro \"$registry\"\|No se puede leer el archivo del registro \"$registry\"" "$home/stderr.txt"; then
  echo "quelva did not name the registry file" >&2
  status=1
fi
kill $pid 2>/dev/null
wait $pid 2>/dev/null
cat "$home/stderr.txt" >&2
if [ "$2" = damaged ] && [ "$(cat "$registry")" != '<Registro><Clave Nombre="SOFTWARE">' ]; then
  echo "the registry file changed" >&2
  status=1
fi
if [ "$2" = folder ] && [ ! -d "$registry" ]; then
  echo "the registry folder changed" >&2
  status=1
fi
if [ "$2" = fifo ] && [ ! -p "$registry" ]; then
  echo "the registry FIFO changed" >&2
  status=1
fi
exit $status
