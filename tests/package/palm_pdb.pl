#!/usr/bin/perl
# Debian's libpalm-perl as a test oracle for Palm databases: its Palm::PDB
# writes the databases that a JSON document on standard input describes, or
# reads databases and tells what it found, as JSON on standard output.
#
#   palm_pdb.pl write < [{"file": F, "name": N, "type": T, "creator": C,
#                         "backup": B, "appinfo": HEX, "sort": HEX,
#                         "records": [HEX...]} or "resources": [[T, ID, HEX]...]}...]
#   palm_pdb.pl read FILE...
#     [{"name": N, "type": T, "creator": C, "resource": R, "count": N,
#       "appinfo": HEX or null, "records": [HEX...]} or "resources": [[T, ID, HEX]...]}...]
use strict;
use warnings;
use JSON::PP;
use Palm::PDB;
use Palm::Raw;

# Palm::Raw takes resource databases too, so that every file reads raw.
&Palm::PDB::RegisterPRCHandlers("Palm::Raw", "");

my $json = JSON::PP->new->canonical;
my $command = shift @ARGV // "";

if ($command eq "write") {
    my $databases = $json->decode(do { local $/; <STDIN> });
    for my $database (@$databases) {
        my $pdb = Palm::Raw->new;
        $pdb->{name} = $database->{name};
        $pdb->{type} = $database->{type};
        $pdb->{creator} = $database->{creator};
        $pdb->{attributes}{Backup} = $database->{backup} ? 1 : 0;
        $pdb->{appinfo} = pack("H*", $database->{appinfo}) if defined $database->{appinfo};
        $pdb->{sort} = pack("H*", $database->{sort}) if defined $database->{sort};
        if ($database->{resources}) {
            $pdb->{attributes}{ResDB} = 1;
            delete $pdb->{records};
            $pdb->{resources} = [
                map { { type => $_->[0], id => $_->[1], data => pack("H*", $_->[2]) } }
                    @{ $database->{resources} }
            ];
        } else {
            $pdb->append_Record({ %{ Palm::PDB->new_Record }, data => pack("H*", $_) })
                for @{ $database->{records} };
        }
        $pdb->Write($database->{file});
    }
} elsif ($command eq "read") {
    my @read;
    for my $file (@ARGV) {
        my $pdb = Palm::PDB->new;
        $pdb->Load($file);
        my $resource = $pdb->{attributes}{ResDB};
        my $pieces = ($resource ? $pdb->{resources} : $pdb->{records}) // [];
        push @read, {
            name => $pdb->{name},
            type => $pdb->{type},
            creator => $pdb->{creator},
            resource => $resource ? JSON::PP::true : JSON::PP::false,
            count => scalar @$pieces,
            appinfo => defined $pdb->{appinfo} ? unpack("H*", $pdb->{appinfo}) : undef,
            $resource
                ? (resources => [ map { [ $_->{type}, $_->{id}, unpack("H*", $_->{data}) ] } @$pieces ])
                : (records => [ map { unpack("H*", $_->{data}) } @$pieces ]),
        };
    }
    print $json->encode(\@read), "\n";
} else {
    die "usage: palm_pdb.pl write < DATABASES | palm_pdb.pl read FILE...\n";
}
