# shellcheck shell=sh
# keys_of FILE: the keys of a recording's commands, one a line (the counts of draws between
# them are skipped). Sourced by the real-window scripts.
keys_of() {
  size=$(stat -c %s "$1")
  od -An -v -tu1 -j18 -N$((size - 35)) "$1" | tr -s ' ' '\n' | while read -r byte; do
    case $byte in
      0) echo Escape ;; 1) echo n ;; 2) echo l ;; 3) echo o ;; 4) echo s ;; 5) echo t ;;
      6) echo 7 ;; 7) echo 8 ;; 8) echo 9 ;; 9) echo 4 ;; 10) echo 5 ;; 11) echo 6 ;;
      12) echo 1 ;; 13) echo 2 ;; 14) echo 3 ;;
    esac
  done
}
