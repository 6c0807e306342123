#!/usr/bin/env bash
# Makes the certificates of the update-check tests: a test CA, a server certificate for
# "localhost" and 127.0.0.1 signed by it, one signed by it for another host name, and one for
# "localhost" signed by a second CA that the tests never trust. Only the tests trust the test
# CA; nothing else may use these files. Valid from 2020 to 2120, so the clock of the machine
# that runs the tests does not matter. Run it here to make them anew: ./make-test-certs.sh
set -euo pipefail
cd "$(dirname "$0")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

ca() { # name subject: a self-signed CA, valid from 2020 like the rest
  mkdir -p "$work/$1.db/new"
  : > "$work/$1.db/index.txt"
  echo 1000 > "$work/$1.db/serial"
  cat > "$work/$1.cnf" <<CNF
[ ca ]
default_ca = this
[ this ]
dir = $work/$1.db
database = \$dir/index.txt
new_certs_dir = \$dir/new
serial = \$dir/serial
certificate = $work/$1.pem
private_key = $work/$1.key
default_md = sha256
policy = any
unique_subject = no
copy_extensions = copy
[ any ]
commonName = supplied
[ v3_ca ]
basicConstraints = critical,CA:TRUE
keyUsage = critical,keyCertSign,cRLSign
subjectKeyIdentifier = hash
CNF
  openssl req -new -newkey rsa:2048 -nodes -keyout "$work/$1.key" -out "$work/$1.csr" \
    -subj "/CN=$2" 2>/dev/null
  openssl ca -batch -selfsign -config "$work/$1.cnf" -keyfile "$work/$1.key" -in "$work/$1.csr" \
    -out "$work/$1.full.pem" -extensions v3_ca \
    -startdate 20200101000000Z -enddate 21200101000000Z 2>/dev/null
  openssl x509 -in "$work/$1.full.pem" -out "$work/$1.pem"
}

server() { # ca name commonName subjectAltName
  openssl req -new -newkey rsa:2048 -nodes -keyout "$2.key" -out "$work/$2.csr" -subj "/CN=$3" \
    -addext "subjectAltName=$4" 2>/dev/null
  openssl ca -batch -config "$work/$1.cnf" -in "$work/$2.csr" -out "$work/$2.full.pem" \
    -startdate 20200101000000Z -enddate 21200101000000Z \
    -extfile <(printf 'basicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\nsubjectAltName=%s\n' "$4") \
    2>/dev/null
  openssl x509 -in "$work/$2.full.pem" -out "$2.pem"
}

ca testca "Kelvarin Test CA"
ca otherca "Untrusted Test CA"
cp "$work/testca.pem" ca.pem
server testca localhost localhost "DNS:localhost,IP:127.0.0.1"
server testca wronghost wrong.example "DNS:wrong.example"
server otherca untrusted localhost "DNS:localhost,IP:127.0.0.1"
echo "made ca.pem, localhost.pem/.key, wronghost.pem/.key, untrusted.pem/.key"
