#!/usr/bin/env bash
# Makes this Debian machine the Firebird server of the program's workstations:
# installs the server with SYSDBA's password, lets it listen on the network,
# makes the data folder (owned by the server's account) and prints what each
# workstation runs. Safe to run again, for example to change the password.
#
# Usage, as root, from the repository:
#   scripts/server-setup.sh [--password PASSWORD] [DATA_FOLDER]
# DATA_FOLDER defaults to /srv/orv, PASSWORD to the program's default.
set -euo pipefail

password=tulipfarm
folder=/srv/orv
while [[ $# -gt 0 ]]; do
  case "$1" in
    --password) password=${2:?"--password needs a value"}; shift 2 ;;
    --password=*) password=${1#--password=}; shift ;;
    -h|--help) sed -n '2,9p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    -*) echo "Unknown option: $1 (see --help)" >&2; exit 2 ;;
    *) folder=$1; shift ;;
  esac
done
if [[ $(id -u) -ne 0 ]]; then
  echo "Run this as root: sudo $0 $*" >&2
  exit 1
fi
if [[ $folder != /* ]]; then
  echo "The data folder must be an absolute path on this machine, such as /srv/orv." >&2
  exit 2
fi
folder=${folder%/}
if [[ -z $password || $password == *[[:cntrl:]]* ]]; then
  echo "The password must not be empty or hold control characters." >&2
  exit 2
fi
sql_password=${password//\'/\'\'}
etc=/etc/firebird/3.0

echo "== Firebird server"
installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }
if ! installed firebird3.0-server || ! installed firebird3.0-utils; then
  # The package asks for SYSDBA's password on its first installation.
  echo "firebird3.0-server shared/firebird/sysdba_password/first_install password $password" |
    debconf-set-selections
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
    firebird3.0-server firebird3.0-utils
fi

# SYSDBA's password, set in the security database while the server is stopped
# (also when the package could not set it, or had another one). The embedded
# run gets a lock folder of its own, so no root-owned lock files are left.
service firebird3.0 stop >/dev/null 2>&1 || true
lock=$(mktemp -d)
printf "create or alter user SYSDBA password '%s' using plugin Srp;\ncommit;\n" "$sql_password" |
  FIREBIRD_LOCK=$lock isql-fb -q -ch UTF8 -user SYSDBA /var/lib/firebird/3.0/system/security3.fdb
rm -rf "$lock"
# Debian keeps the password here for maintenance scripts (readable by root only).
{ grep -v '^ISC_PASSWORD=' "$etc/SYSDBA.password" 2>/dev/null || true
  printf 'ISC_PASSWORD="%s"\n' "$password"; } > "$etc/SYSDBA.password.new"
chmod 0600 "$etc/SYSDBA.password.new"
mv "$etc/SYSDBA.password.new" "$etc/SYSDBA.password"

# Debian's server listens on localhost only; the workstations need the network.
sed -i -E 's/^[[:space:]]*RemoteBindAddress[[:space:]]*=.*$/RemoteBindAddress =/' "$etc/firebird.conf"

echo "== Data folder $folder"
# The server opens the databases as its own account, firebird.
install -d -o firebird -g firebird -m 0770 "$folder" "$folder/Bos_Data"
chown -R firebird:firebird "$folder"
if ! setpriv --reuid=firebird --regid=firebird --init-groups test -w "$folder/Bos_Data"; then
  echo "The account firebird cannot write $folder (a folder above it is closed to it)." >&2
  echo "Choose a folder such as /srv/orv." >&2
  exit 1
fi

echo "== Starting the server"
# Lock files left by programs run as root would stop the server.
for d in /tmp/firebird /run/firebird3.0 /var/log/firebird; do
  [[ -d $d ]] && chown -R firebird:firebird "$d"
done
if [[ -d /run/systemd/system ]]; then
  systemctl enable firebird3.0.service >/dev/null 2>&1
fi
service firebird3.0 start
for _ in $(seq 50); do
  (exec 3<>/dev/tcp/127.0.0.1/3050) 2>/dev/null && break
  sleep 0.2
done

# Proof: the password is right and the server can make a database in the folder.
check=$folder/.kurulum-denemesi.fdb
rm -f "$check"
if ! printf "create database 'localhost:%s' user SYSDBA password '%s';\ndrop database;\n" \
  "$check" "$sql_password" | isql-fb -q -ch UTF8; then
  echo "The server did not make a database in $folder (its answer is above)." >&2
  exit 1
fi
echo "The server answers and can write $folder."

host=$(hostname)
address=$(hostname -I 2>/dev/null | awk '{print $1}')
login="--sunucu-sifre '${password//\'/\'\\\'\'}'"
[[ $password == tulipfarm ]] && login=""
cat <<EOF

Done. Workstations reach this server as $host${address:+ (or $address)}, port 3050/tcp
(open it in a firewall if one runs).

Once, from any workstation (or here), make the databases of the data folder:
    build/tools/datafolder/orv-veri olustur $host:$folder $login

On each workstation, point the program at it and start it:
    build/tools/datafolder/orv-veri ayar build/app $host:$folder $login
    build/app/orv-personel
EOF
