echo "arg=$1" > sh_out.txt
