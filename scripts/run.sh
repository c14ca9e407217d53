#!/usr/bin/env bash
# Builds the program and starts it on a demonstration data folder.
#
# First run: installs what is missing, builds, makes the data folder run/data
# (catalogue, one company, one user) and fills it with demonstration data; the
# sign-in details are kept in run/giris.txt. Every run writes
# build/app/Ayarlar/Db_Ayar.ini, so a fresh build folder still finds the data,
# prints the sign-in details and starts build/app/orv-personel.
#
# Runs as root or as a normal user (with sudo for installing packages). The
# data folder belongs to whoever made it; its lock directory lives inside it.
# Without a display it tells how to start the program under xvfb-run.
#
# Usage: scripts/run.sh
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

run_dir="$root/run"
data="$run_dir/data"
login="$run_dir/giris.txt"
demo_done="$run_dir/.demo-tamam"
tool="$root/build/tools/datafolder/orv-veri"
program_dir="$root/build/app"
program="$program_dir/orv-personel"

say() { printf '%s\n' "$@"; }
fail() { printf 'run.sh: %s\n' "$*" >&2; exit 1; }

./scripts/install-deps.sh

cmake -S . -B build -G Ninja || fail "CMake yapılandırması başarısız oldu (yukarıdaki hataya bakın)."
# -k 0: a part that does not build yet does not stop the others.
if ! cmake --build build -- -k 0; then
  say "" "UYARI: Derlemenin bir kısmı başarısız oldu (yukarıya bakın); devam ediliyor." >&2
  cmake --build build --target orv-veri || fail "Veri aracı (orv-veri) derlenemedi."
fi

if [[ -e "$run_dir" && ! -w "$run_dir" ]] || [[ -e "$data" && ! -w "$data" ]]; then
  fail "$run_dir başka bir kullanıcıya ait (belki sudo ile oluşturuldu). Sahipliği alın:
  sudo chown -R $(id -un) '$run_dir'"
fi
mkdir -p "$run_dir"

# The data folder, once. The tool refuses to overwrite any database, so an
# existing folder is kept as it is.
if [[ ! -e "$data/FIRMA.FDB" ]]; then
  say "" "Veri klasörü oluşturuluyor: $data"
  tmp=$(mktemp "$run_dir/.giris.XXXXXX")
  if ! "$tool" olustur "$data" --firma-kodu 01 --unvan "ORV Örnek Lojistik A.Ş." \
      --kullanici ADMIN >"$tmp"; then
    rm -f "$tmp"
    fail "Veri klasörü oluşturulamadı (yukarıdaki hataya bakın)."
  fi
  chmod 600 "$tmp"
  mv "$tmp" "$login"
  rm -f "$demo_done"
fi

# Demonstration data, once. Exit code 3: the company already has rows (an
# earlier run filled it but stopped before noting it).
if [[ ! -e "$demo_done" ]]; then
  say "" "Örnek veriler ekleniyor..."
  set +e
  "$tool" demo "$data" --firma-kodu 01 --personel 200 --resim 30 --arac 60 --is-karti 3000
  rc=$?
  set -e
  case $rc in
    0) ;;
    3) say "Firmada zaten veri var; örnek veriler yeniden eklenmedi." ;;
    *) fail "Örnek veriler eklenemedi (yukarıdaki hataya bakın)." ;;
  esac
  touch "$demo_done"
fi

# The settings of the program folder, every run.
mkdir -p "$program_dir"
"$tool" ayar "$program_dir" "$data"

say "" "Giriş bilgileri ($login):"
if [[ -f "$login" ]]; then
  cat "$login"
else
  say "  Bilinmiyor: $data başka bir çalıştırmada oluşturulmuş ve giris.txt yok." \
      "  Baştan başlamak için: rm -rf '$run_dir' && $0"
fi
say ""

if [[ ! -x "$program" ]]; then
  fail "Program henüz derlenmemiş: $program bulunamadı.
Program derlendiğinde bu betiği yeniden çalıştırın."
fi
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  say "Ekran yok (DISPLAY ve WAYLAND_DISPLAY boş); program başlatılmadı." \
      "Sanal ekranda başlatmak için:" \
      "  cd '$root' && xvfb-run -a -s \"-screen 0 1280x800x24\" build/app/orv-personel"
  exit 0
fi
say "Başlatılıyor: $program"
exec "$program"
